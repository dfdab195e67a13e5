#include "core/fit.h"

#include <algorithm>
#include <vector>

namespace tavro {
namespace {

constexpr std::string_view kEllipsis = "…";
constexpr std::string_view kBlanks = " \t";

std::string_view WithoutTrailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace

FittedLine FitToWidth(std::string_view text, int width, const std::function<int(std::string_view)>& widthOf) {
    const std::string_view body = WithoutTrailingBlanks(text);
    if (widthOf(body) <= width) return FittedLine{std::string(body), false};

    // The places where a character starts: a cut never splits one.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < body.size(); ++i)
        if ((static_cast<unsigned char>(body[i]) & 0xC0) != 0x80) starts.push_back(i);
    auto shownWith = [&](std::size_t characters) {
        const std::size_t bytes = characters < starts.size() ? starts[characters] : body.size();
        return std::string(WithoutTrailingBlanks(body.substr(0, bytes))) + std::string(kEllipsis);
    };
    // The longer the start, the wider: the longest that fits, found by halving.
    std::size_t fits = 0, tooWide = starts.size();
    while (tooWide - fits > 1) {
        const std::size_t middle = fits + (tooWide - fits) / 2;
        if (widthOf(shownWith(middle)) <= width)
            fits = middle;
        else
            tooWide = middle;
    }
    return FittedLine{shownWith(fits), true};
}

int LineTop(int boxTop, int boxBottom, int preferredTop, int lineHeight) {
    if (boxBottom - boxTop < lineHeight) return boxTop - (lineHeight - (boxBottom - boxTop) + 1) / 2;
    return std::clamp(preferredTop, boxTop, boxBottom - lineHeight);
}

}  // namespace tavro
