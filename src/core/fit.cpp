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

CommonEnds CommonEndsOf(std::string_view before, std::string_view after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    if (before == after) return CommonEnds{before.size(), 0};
    const auto isStart = [](std::string_view text, std::size_t at) {
        return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    };
    std::size_t start = 0;
    while (start < shorter && before[start] == after[start]) ++start;
    std::size_t end = 0;
    while (end < shorter - start && before[before.size() - 1 - end] == after[after.size() - 1 - end]) ++end;
    // Back to where the differing character begins, then one whole character more.
    while (start > 0 && !(isStart(before, start) && isStart(after, start))) --start;
    if (start > 0) {
        do --start;
        while (start > 0 && !isStart(before, start));
    }
    // The same for the end, counted from each text's end: the common end begins on a character's first byte.
    while (end > 0 && !(isStart(before, before.size() - end) && isStart(after, after.size() - end))) --end;
    if (end > 0) {
        do --end;
        while (end > 0 && !isStart(before, before.size() - end));
    }
    return CommonEnds{start, end};
}

}  // namespace tavro
