// One line of text in a box of fixed size: how much of the text shows, and where the line goes. Both windows draw
// their value labels by these rules, each measuring with its own font.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tavro {

// What a line shows of a text: the whole of it, or, where it is wider than the box, its longest start that fits
// with "…" after it (blanks before the "…" dropped). Blanks at the end, which leave no ink (Windows keeps the
// processor's name with a tail of them), never make a text too wide.
struct FittedLine {
    std::string shown;
    bool cut = false;
};
FittedLine FitToWidth(std::string_view text, int width, const std::function<int(std::string_view)>& widthOf);

// The top of a line `lineHeight` high in the box from `boxTop` to `boxBottom`: at `preferredTop`, where the label
// would put it and the caption beside it lines up, or as near to it as the box allows; centred in a box lower
// than the line.
int LineTop(int boxTop, int boxBottom, int preferredTop, int lineHeight);

// What two texts of one line have in common at each end, in bytes, so that a window redraws only the part between
// when one replaces the other (the clock's seconds, say). Each end stops one whole character short of the first
// difference: the character beside a change may be drawn differently too (a kerned pair, a mark that joins it).
// sameStart + sameEnd never exceeds the shorter text; equal texts have all of it in sameStart.
struct CommonEnds {
    std::size_t sameStart = 0;
    std::size_t sameEnd = 0;
};
CommonEnds CommonEndsOf(std::string_view before, std::string_view after);

}  // namespace tavro
