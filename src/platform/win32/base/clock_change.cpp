/*
 * Parses and formats the helper's millisecond argument, and moves or measures times through
 * FILETIME's 100-nanosecond count. ShiftedTime and MillisecondsBetween both turn times into that
 * signed tick count, so a shift or a difference is plain integer arithmetic.
 */
#include "platform/win32/base/clock_change.h"

namespace tavro::win32 {
namespace {

constexpr std::int64_t kTicksPerMs = 10'000;  // FILETIME counts 100-nanosecond ticks

// Joins the two 32-bit halves into one count; a value with its top bit set comes out negative, and
// ShiftedTime refuses it.
std::int64_t Ticks(const FILETIME& f) {
    return static_cast<std::int64_t>(std::uint64_t{f.dwHighDateTime} << 32 | f.dwLowDateTime);
}

}  // namespace

std::optional<std::int64_t> ParseClockChange(const std::wstring& text) {
    const bool negative = !text.empty() && text[0] == L'-';
    const std::wstring digits = negative ? text.substr(1) : text;
    // 19 digits would already overflow; the largest change has 13.
    if (digits.empty() || digits.size() > 15) return std::nullopt;
    if (digits[0] == L'0' && (digits.size() > 1 || negative)) return std::nullopt;  // "007", "-0"
    std::int64_t value = 0;
    for (const wchar_t ch : digits) {
        if (ch < L'0' || ch > L'9') return std::nullopt;
        value = value * 10 + (ch - L'0');
    }
    if (value > kMaxClockChangeMs) return std::nullopt;
    return negative ? -value : value;
}

std::wstring FormatClockChange(std::int64_t ms) {
    return std::to_wstring(ms);
}

std::optional<SYSTEMTIME> ShiftedTime(const FILETIME& now, std::int64_t ms) {
    if (ms > kMaxClockChangeMs || ms < -kMaxClockChangeMs) return std::nullopt;
    const std::int64_t ticks = Ticks(now);
    if (ticks < 0) return std::nullopt;
    const std::int64_t shift = ms * kTicksPerMs;
    // Refuses a result before 1601 or past INT64_MAX: for example, ticks 5 and ms -1 give a shift
    // of -10000, so nothing is returned.
    if ((shift < 0 && ticks < -shift) || (shift > 0 && ticks > INT64_MAX - shift)) return std::nullopt;
    const std::uint64_t moved = static_cast<std::uint64_t>(ticks + shift);
    const FILETIME f{static_cast<DWORD>(moved), static_cast<DWORD>(moved >> 32)};
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(&f, &st)) return std::nullopt;
    return st;
}

std::optional<std::int64_t> MillisecondsBetween(const SYSTEMTIME& from, const SYSTEMTIME& to) {
    FILETIME a, b;
    if (!SystemTimeToFileTime(&from, &a) || !SystemTimeToFileTime(&to, &b)) return std::nullopt;
    // Division truncates toward zero: -15000 ticks give -1 ms, not -2.
    return (Ticks(b) - Ticks(a)) / kTicksPerMs;
}

}  // namespace tavro::win32
