#include "core/text.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>
#include <system_error>

namespace tavro {

namespace {

template <typename Char>
std::basic_string_view<Char> WithoutExeOf(std::basic_string_view<Char> name) {
    constexpr char kExe[] = ".exe";
    constexpr std::size_t n = sizeof kExe - 1;
    if (name.size() <= n) return name;
    for (std::size_t i = 0; i < n; ++i) {
        const Char c = name[name.size() - n + i];
        // ASCII letters alone fold: no other character stands for one of these.
        const Char folded = c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
        if (folded != static_cast<Char>(kExe[i])) return name;
    }
    return name.substr(0, name.size() - n);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A decimal number, already checked to be digits with at most one point and an exponent, to the nearest double; or
// out of range where it is too large for one. std::from_chars where the C++ library has it for doubles; GCC 10's
// (Debian 11, which builds the Qt 5 program) has not, and there a stream in the classic locale reads it: it rounds
// the same way, whatever locale the program runs in.
std::errc ReadDouble(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value, std::chars_format::general).ec;
#else
    std::istringstream in(std::string(first, last));
    in.imbue(std::locale::classic());
    in >> value;
    return in.fail() ? std::errc::result_out_of_range : std::errc();
#endif
}

std::size_t SkipBlanks(const std::string& s, std::size_t i) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    return i;
}

}  // namespace

std::string ToText(std::int64_t n) {
    // Built from the unsigned magnitude so that the most negative value needs no special case.
    const bool negative = n < 0;
    std::uint64_t magnitude = negative ? ~static_cast<std::uint64_t>(n) + 1 : static_cast<std::uint64_t>(n);
    char buffer[24];
    char* p = buffer + sizeof buffer;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    return std::string(p, buffer + sizeof buffer);
}

std::string ToText(const DateTime& t) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buffer;
}

double ToNumber(const std::string& text) {
    std::size_t i = SkipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    // Only the decimal form is a number here: no hexadecimal, no "inf" or "nan". The number's extent is found
    // first, then converted in one go so that long digit runs round exactly once.
    const std::size_t start = i;
    std::size_t integerDigits = 0, leadingZeros = 0, fractionDigits = 0, fractionZeros = 0;
    bool significant = false;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++integerDigits) {
        if (text[i] != '0') significant = true;
        if (!significant) ++leadingZeros;
    }
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        for (; j < text.size() && IsDigit(text[j]); ++j, ++fractionDigits) {
            if (text[j] != '0') significant = true;
            if (!significant) ++fractionZeros;
        }
        if (integerDigits + fractionDigits > 0) i = j;
    }
    if (integerDigits + fractionDigits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }

    double value = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + i;
    const std::errc error = ReadDouble(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity or zero, whichever side of 1 the number lies on.
        // Its order of magnitude is the position of its first significant digit plus the exponent.
        long long exponent = 0;
        const char* e = first;
        while (e != last && *e != 'e' && *e != 'E') ++e;
        if (e != last) {
            ++e;
            const bool expNegative = *e == '-';
            if (*e == '+' || *e == '-') ++e;
            for (; e != last; ++e) {
                if (exponent < 1'000'000'000'000LL) exponent = exponent * 10 + (*e - '0');
            }
            if (expNegative) exponent = -exponent;
        }
        const long long magnitude = integerDigits > leadingZeros
                                        ? static_cast<long long>(integerDigits - leadingZeros) + exponent
                                        : exponent - static_cast<long long>(fractionZeros);
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

int ToInteger(const std::string& text) {
    std::size_t i = SkipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulated as a negative number, whose range reaches the most negative int; saturates instead of
    // overflowing.
    constexpr long long kMin = std::numeric_limits<int>::min();
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 - (text[i] - '0');
        if (value < kMin) value = kMin - 1;
    }
    if (negative) return value < kMin ? std::numeric_limits<int>::min() : static_cast<int>(value);
    return -value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(-value);
}

namespace {

// Reads a run of decimal digits at `i` into `value`; false when the run is shorter or longer than allowed. The
// value is capped while reading, so no run can overflow.
bool ReadField(const std::string& s, std::size_t& i, int& value, std::size_t minDigits, std::size_t maxDigits) {
    const std::size_t start = i;
    long long v = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        if (v < 1'000'000) v = v * 10 + (s[i] - '0');
    }
    const std::size_t digits = i - start;
    if (digits < minDigits || digits > maxDigits) return false;
    value = static_cast<int>(v < 1'000'000 ? v : 1'000'000);
    return true;
}

bool ReadLiteral(const std::string& s, std::size_t& i, const char* literal) {
    const std::string_view l(literal);
    if (s.compare(i, l.size(), l.data(), l.size()) != 0) return false;
    i += l.size();
    return true;
}

// Fields and the separators after them; an empty separator ends the text.
struct Form {
    const char* separators[6];
    std::size_t minDigits[6];
    std::size_t maxDigits[6];
};

// year 年 month 月 day 日 hour 时 minute 分 second 秒. Leading zeros are fine, but a run of more than nine digits
// names no moment however it reads.
constexpr std::size_t kMaxDigits = 9;
constexpr Form kChineseForm = {
    {"\xE5\xB9\xB4", "\xE6\x9C\x88", "\xE6\x97\xA5", "\xE6\x97\xB6", "\xE5\x88\x86", "\xE7\xA7\x92"},
    {1, 1, 1, 1, 1, 1},
    {kMaxDigits, kMaxDigits, kMaxDigits, kMaxDigits, kMaxDigits, kMaxDigits}};
// The form ToText writes: "2026-12-13 09:05:07" (a five-digit year is still in range).
constexpr Form kRuntimeForm = {{"-", "-", " ", ":", ":", ""}, {4, 2, 2, 2, 2, 2}, {5, 2, 2, 2, 2, 2}};

std::optional<DateTime> ReadForm(const std::string& text, const Form& form) {
    int fields[6] = {};
    std::size_t i = 0;
    for (int f = 0; f < 6; ++f) {
        if (!ReadField(text, i, fields[f], form.minDigits[f], form.maxDigits[f])) return std::nullopt;
        if (!ReadLiteral(text, i, form.separators[f])) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    DateTime t;
    t.year = fields[0];
    t.month = fields[1];
    t.day = fields[2];
    t.hour = fields[3];
    t.minute = fields[4];
    t.second = fields[5];
    t.millisecond = 0;
    if (!IsValidDateTime(t)) return std::nullopt;
    return t;
}

}  // namespace

std::optional<DateTime> ToDateTime(const std::string& text) {
    if (auto t = ReadForm(text, kChineseForm)) return t;
    return ReadForm(text, kRuntimeForm);
}

std::vector<std::string> SplitText(const std::string& text, const std::string& delimiter) {
    std::vector<std::string> pieces;
    const std::size_t m = delimiter.size();
    if (m == 0 || m > text.size()) {
        pieces.push_back(text);
        return pieces;
    }
    // Knuth-Morris-Pratt, so that no text and delimiter can make the search quadratic. Matches do not overlap:
    // after one, the search starts afresh behind it.
    std::vector<std::size_t> border(m, 0);
    for (std::size_t q = 1, k = 0; q < m; ++q) {
        while (k > 0 && delimiter[q] != delimiter[k]) k = border[k - 1];
        if (delimiter[q] == delimiter[k]) ++k;
        border[q] = k;
    }
    std::size_t pieceStart = 0;
    for (std::size_t i = 0, k = 0; i < text.size(); ++i) {
        while (k > 0 && text[i] != delimiter[k]) k = border[k - 1];
        if (text[i] == delimiter[k]) ++k;
        if (k == m) {
            const std::size_t matchStart = i + 1 - m;
            pieces.emplace_back(text, pieceStart, matchStart - pieceStart);
            pieceStart = i + 1;
            k = 0;
        }
    }
    pieces.emplace_back(text, pieceStart, std::string::npos);
    return pieces;
}

std::string_view Trim(std::string_view text, std::string_view blanks) {
    return Trim(text, blanks, blanks);
}

std::string_view Trim(std::string_view text, std::string_view leading, std::string_view trailing) {
    const std::size_t start = text.find_first_not_of(leading);
    if (start == std::string_view::npos) return text.substr(text.size());
    text.remove_prefix(start);
    const std::size_t last = text.find_last_not_of(trailing);
    return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

std::string_view WithoutExe(std::string_view name) {
    return WithoutExeOf(name);
}

std::wstring_view WithoutExe(std::wstring_view name) {
    return WithoutExeOf(name);
}

}  // namespace tavro
