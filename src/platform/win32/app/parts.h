// What the window's files share among themselves and nobody else needs.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "core/layout.h"

namespace tavro::win32::parts {

constexpr wchar_t kMainClass[] = L"TavroMainWindow";
constexpr wchar_t kGradientClass[] = L"TavroGradientBar";
// The labels whose text the program sets while it runs (kValue): one line fitted into the part of the label that
// shows. A class of their own, not a static control: a static paints the whole of a new text at once, wherever it
// runs.
constexpr wchar_t kValueClass[] = L"TavroValueLabel";
// The value label's extra window bytes: its font.
constexpr int kValueFontSlot = 0;
// The id of a value label's tool in the tooltip control.
constexpr UINT_PTR kValueTool = 1;

inline std::size_t Index(Ctl c) {
    return static_cast<std::size_t>(c);
}

inline bool IsLabel(Kind k) {
    return k == Kind::Label || k == Kind::TransparentLabel;
}

// Controls that draw no background of their own, so that what lies beneath and overlapping neighbours show
// through: labels, and the radio buttons, each of which reaches over the next one's circle.
inline bool IsSeeThrough(Kind k) {
    return PaintOf(k) == Paint::SeeThrough;
}

std::wstring WindowText(HWND h);

// paint.cpp: the window procedure of the gradient progress bar.
LRESULT CALLBACK GradientProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tavro::win32::parts
