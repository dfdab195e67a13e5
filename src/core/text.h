// Texts and their conversions. Texts are UTF-8 inside the program; GBK bytes exist only where they enter or
// leave it (the settings file, the time page), through codec.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/datetime.h"

namespace tavro {

// Decimal digits without leading zeros, with a '-' for negative numbers.
std::string ToText(std::int64_t n);
// Every other integer type; one template because std::int64_t is long on some platforms and long long on others.
template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
std::string ToText(T n) {
    return ToText(static_cast<std::int64_t>(n));
}
// Texts and byte sets stay as they are.
inline std::string ToText(const std::string& s) {
    return s;
}
// The runtime's date-time form: "2026-12-13 09:05:07" (always two-digit fields, so the clock keeps its width).
std::string ToText(const DateTime& t);

// The leading decimal number of the text (after blanks; sign, digits, fraction, exponent); 0 when there is none,
// the empty text included.
double ToNumber(const std::string& text);

// The leading integer of the text (after blanks; sign and digits), saturated to 32 bits; 0 when there is none.
int ToInteger(const std::string& text);

// Reads year"年"month"月"day"日"hour"时"minute"分"second"秒" (decimal digits, leading zeros allowed) and the
// runtime's own form "YYYY-MM-DD HH:MM:SS". Nothing when the text is neither or names no real moment.
std::optional<DateTime> ToDateTime(const std::string& text);
inline std::optional<DateTime> ToDateTime(const DateTime& t) {
    return t;
}

// The pieces between the occurrences of `delimiter`, by bytes: piece 0 is the text before the first occurrence,
// the last runs to the end. A text without the delimiter, or an empty delimiter, gives one piece.
std::vector<std::string> SplitText(const std::string& text, const std::string& delimiter);

// The text without the `blanks` at its ends: a view into `text`, which must outlive it.
std::string_view Trim(std::string_view text, std::string_view blanks = " \t\r\n");
// The same with other blanks at its start than at its end.
std::string_view Trim(std::string_view text, std::string_view leading, std::string_view trailing);

// A program's name without its ".exe" (in any case of its letters) where a name comes before it: "notepad" for
// "notepad.EXE"; ".exe" alone stays as it is. A view into `name`.
std::string_view WithoutExe(std::string_view name);
std::wstring_view WithoutExe(std::wstring_view name);

}  // namespace tavro
