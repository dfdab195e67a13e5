// The change of the clock that tavro.exe hands to its helper, tavro-setclock.exe, when it may not set the clock
// itself: a number of milliseconds relative to the moment the helper runs. Relative, because the helper starts only
// once the user has answered Windows' consent prompt, and the seconds spent there must not be lost.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tavro::win32 {

// The helper's file, beside tavro.exe.
inline constexpr wchar_t kClockHelperFile[] = L"tavro-setclock.exe";

// The helper's exit codes.
inline constexpr unsigned long kClockChangeDone = 0;
inline constexpr unsigned long kClockChangeRefused = 2;  // no argument, or not one the program would write
inline constexpr unsigned long kClockChangeNotSet = 3;   // Windows did not set the clock

// The largest change either way: a computer whose clock battery has died may start decades behind, but no clock
// is a century off. It also keeps every sum below far from overflowing.
inline constexpr std::int64_t kMaxClockChangeMs = 100LL * 366 * 24 * 3600 * 1000;

// The argument exactly as the program writes it: "0", or an optional "-" and decimal digits without leading zeros,
// within the largest change. Anything else is nothing.
std::optional<std::int64_t> ParseClockChange(const std::wstring& text);
std::wstring FormatClockChange(std::int64_t ms);

// The clock's UTC time `now` moved by `ms`, as Windows sets it; nothing when the result is no time a clock holds.
std::optional<SYSTEMTIME> ShiftedTime(const FILETIME& now, std::int64_t ms);

// Milliseconds from `from` to `to`, both wall-clock times of one zone; nothing when either is no calendar moment.
std::optional<std::int64_t> MillisecondsBetween(const SYSTEMTIME& from, const SYSTEMTIME& to);

}  // namespace tavro::win32
