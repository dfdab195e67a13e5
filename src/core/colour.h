// Colours as Windows writes them, 0x00BBGGRR: the layout's text and background colours, and the TextColour property
// that the network time synchronisation sets. Every colour of the program is named here.
#pragma once

#include <cstdint>

namespace tavro {

using Colour = std::int64_t;

constexpr Colour Rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

// No colour of the program's own: the widget's text, or the parent's background.
constexpr Colour kNoColour = -1;

constexpr Colour kBlack = Rgb(0, 0, 0);
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kGreen = Rgb(0, 128, 0);
constexpr Colour kBlue = Rgb(0, 96, 192);
constexpr Colour kGrey = Rgb(96, 96, 96);
constexpr Colour kSilver = Rgb(192, 192, 192);

}  // namespace tavro
