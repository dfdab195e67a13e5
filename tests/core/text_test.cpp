/*
 * Checks the text helpers the program relies on. They render integers and moments as decimal text,
 * read a leading double or a clamped int, and parse moments written with Chinese units or in the
 * dashed form. They also split, trim, drop a trailing exe, convert between GBK and UTF-8, read a
 * Value either way, and name controls. Most tests run a table of cases in a loop and stream each
 * case's text into the failure message, so a broken row names itself. The codec ties into the
 * moment parser, because GBK bytes must become UTF-8 before ToDateTime accepts them.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string_view>

#include "control_names.h"
#include "core/codec.h"
#include "core/names.h"
#include "core/ports.h"

namespace tavro {
namespace {

TEST(ToTextTest, IntegersAreDecimalWithoutLeadingZeros) {
    EXPECT_EQ(ToText(0), "0");
    EXPECT_EQ(ToText(7), "7");
    EXPECT_EQ(ToText(-7), "-7");
    EXPECT_EQ(ToText(2026L), "2026");
    // The minimum below has a magnitude of 9223372036854775808, one more than the largest int64,
    // so its digits cannot come from negating it first.
    EXPECT_EQ(ToText(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(ToText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(ToTextTest, DateTimeHasFixedWidthFields) {
    // The seventh field, 999 here, never reaches the text: only year to second are written, each
    // after the year padded to two digits, so 9, 5 and 7 become 09:05:07.
    EXPECT_EQ(ToText(DateTime{2026, 12, 13, 9, 5, 7, 999}), "2026-12-13 09:05:07");
    // 1601 is also the lowest year ToDateTime accepts, so the earliest moment survives a round
    // trip.
    EXPECT_EQ(ToText(DateTime{1601, 1, 1, 0, 0, 0, 0}), "1601-01-01 00:00:00");
}

// Leading blanks and one sign are skipped, then digits with an optional fraction, and an exponent
// only when digits follow it. Text with no decimal number, hex, inf and nan included, reads as 0.
// The two twelve-digit rows lie two apart and must come back exactly, which a double can do for
// every integer up to 2^53.
TEST(ToNumberTest, ReadsTheLeadingDecimalNumber) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"  \t-3.5", -3.5},
        {"+.5e1", 5},
        {"5.", 5},
        {"1e3x", 1000},
        {"1e", 1},  // an exponent without digits is not part of the number
        {"1.2.3", 1.2},
        {"0x10", 0},  // decimal only
        {"inf", 0},
        {"nan", 0},
        {"-", 0},
        {".", 0},
        {"202612131430", 202612131430.0},
        {"202612131428", 202612131428.0},
    };
    for (const auto& c : cases) EXPECT_EQ(ToNumber(c.text), c.expected) << '"' << c.text << '"';
}

// The cases need correct rounding: thirty digits, subnormals, an underflow to zero, a value near
// half the smallest subnormal, and 9007199254740993, which is 2^53 + 1 and lies exactly halfway
// between two doubles.
TEST(ToNumberTest, RoundsLikeStrtodAtTheExtremes) {
    // 401 digits, far past the 17 a double can tell apart, all of which must still be read and
    // rounded as strtod rounds them.
    const std::string longRun = "1" + std::string(400, '7');
    const char* cases[] = {
        "123456789012345678901234567890",       "5e-320",          "1e-400", "2.4703282292062328e-324",
        "0.1000000000000000055511151231257827", "9007199254740993"};
    for (const char* c : cases) EXPECT_EQ(ToNumber(c), std::strtod(c, nullptr)) << c;
    EXPECT_EQ(ToNumber(longRun), std::strtod(longRun.c_str(), nullptr));
    EXPECT_EQ(ToNumber("1e400"), std::numeric_limits<double>::infinity());
    // Exponents of twenty digits fit no integer type, so they must clamp rather than wrap: a huge
    // exponent gives infinity, and a huge negative one gives zero.
    EXPECT_EQ(ToNumber("-1e99999999999999999999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(ToNumber("0.0001e-99999999999999999999"), 0.0);
}

// Reading stops at the first non-digit, so "1.9" gives 1. Values beyond int clamp to its limits
// instead of wrapping, even for a 26-digit run.
TEST(ToIntegerTest, ReadsTheLeadingIntegerSaturated) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"01", 1},
        {"", 0},
        {"1x", 1},
        {"x1", 0},
        {" -42", -42},
        {"+7", 7},
        {"1.9", 1},
        {"-", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"-2147483649", std::numeric_limits<int>::min()},
        {"99999999999999999999999999", std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(ToInteger(c.text), c.expected) << '"' << c.text << '"';
}

// In the Chinese-unit form each field may carry leading zeros, the second up to nine digits. The
// dashed form needs exactly two digits per field. Years run from 1601 to 30827.
TEST(ToDateTimeTest, ReadsBothForms) {
    const struct {
        const char* text;
        DateTime expected;
    } cases[] = {
        {"2024年05月03日14时30分05秒", {2024, 5, 3, 14, 30, 5, 0}},
        {"2024年5月3日4时3分0秒", {2024, 5, 3, 4, 3, 0, 0}},
        {"02024年005月03日00时00分00秒", {2024, 5, 3, 0, 0, 0, 0}},
        {"2024年5月3日0时0分000000001秒", {2024, 5, 3, 0, 0, 1, 0}},  // nine digits
        {"2024年2月29日23时59分59秒", {2024, 2, 29, 23, 59, 59, 0}},
        {"2000年2月29日0时0分0秒", {2000, 2, 29, 0, 0, 0, 0}},
        {"1601年1月1日0时0分0秒", {1601, 1, 1, 0, 0, 0, 0}},
        {"30827年12月31日23时59分59秒", {30827, 12, 31, 23, 59, 59, 0}},
        {"2026-12-13 09:05:07", {2026, 12, 13, 9, 5, 7, 0}},
    };
    for (const auto& c : cases) {
        const std::optional<DateTime> t = ToDateTime(std::string(c.text));
        ASSERT_TRUE(t.has_value()) << c.text;
        EXPECT_EQ(*t, c.expected) << c.text;
    }
    const DateTime moment{2026, 1, 2, 3, 4, 5, 0};
    // Text made by ToText parses back to the same moment because the seventh field is 0 here, the
    // value every parsed moment carries.
    EXPECT_EQ(ToDateTime(ToText(moment)), moment);
}

// Rejected texts include months, days, hours, minutes and seconds out of range, and February 29 in
// 2023 and in 1900, a century year not divisible by 400. Also rejected are years outside 1601 to
// 30827, missing digits, signs, blanks anywhere, trailing text, ten-digit seconds and dashed forms
// without padding.
TEST(ToDateTimeTest, RejectsOtherTextsAndImpossibleMoments) {
    const char* cases[] = {
        "",
        "2024年13月1日0时0分0秒",
        "2024年0月1日0时0分0秒",
        "2024年4月31日0时0分0秒",
        "2023年2月29日0时0分0秒",
        "1900年2月29日0时0分0秒",
        "2024年5月0日0时0分0秒",
        "2024年5月3日24时0分0秒",
        "2024年5月3日0时60分0秒",
        "2024年5月3日0时0分60秒",
        "1600年12月31日23时59分59秒",
        "30828年1月1日0时0分0秒",
        "年5月3日0时0分0秒",
        "2024年5月3日0时0分秒",
        "+2024年5月3日0时0分0秒",
        "2024年-5月3日0时0分0秒",
        " 2024年5月3日0时0分0秒",
        "2024年5月3日 0时0分0秒",
        "2024年5月3日0时0分0秒 ",
        "2024年5月3日0时0分",
        "2024年5月3日0时0分0秒0",
        "2024年5月3日0时0分0",
        "99999999999999999999999999999999年5月3日0时0分0秒",
        "2024年5月3日0时0分0000000001秒",  // ten digits
        "2024年5月3日0时0分000000000000000000000000000000000000000000000000000000000000000000000000001秒",
        "2024-5-3 0:0:0",
        "2024-05-03T14:30:05",
        "2024-05-03 14:30",
        "2024-05-03 24:00:00",
        "\xC4\xEA",  // a GBK "年" alone
    };
    for (const char* c : cases) EXPECT_FALSE(ToDateTime(std::string(c)).has_value()) << c;
    // The page's own GBK bytes are not the program's text: they must be converted first.
    EXPECT_FALSE(ToDateTime(Utf8ToGbk("2024年5月3日0时0分0秒")).has_value());
    // Only after GbkToUtf8 do the same bytes become text the parser knows.
    EXPECT_TRUE(ToDateTime(GbkToUtf8(Utf8ToGbk("2024年5月3日0时0分0秒"))).has_value());
}

// An empty delimiter leaves the text whole, and n matches give n + 1 pieces. Matches are taken
// left to right without overlap: for "abababa" by "aba" the match at 0 is followed by a search
// from 3 that finds 4, giving "", "b", "".
TEST(SplitTextTest, PiecesBetweenDelimiters) {
    using Pieces = std::vector<std::string>;
    const struct {
        std::string text, delimiter;
        Pieces expected;
    } cases[] = {
        {"a,b,,c", ",", {"a", "b", "", "c"}},
        {"abc", ",", {"abc"}},
        {"abc", "", {"abc"}},
        {"", ",", {""}},
        {",x,", ",", {"", "x", ""}},
        {"aaa", "aa", {"", "a"}},  // matches do not overlap
        {"aab", "ab", {"a", ""}},
        {"abababa", "aba", {"", "b", ""}},
        {"x')y')", "')", {"x", "y", ""}},
        {"ab", "abc", {"ab"}},
        {std::string("a\0b", 3), std::string("\0", 1), {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitText(c.text, c.delimiter), c.expected) << c.text << " / " << c.delimiter;
}

// Splitting compared with a plain search over many small texts whose delimiters overlap themselves, where a
// faulty linear-time search goes wrong.
TEST(SplitTextTest, AgreesWithAPlainSearch) {
    // A fixed seed makes every round repeat exactly from run to run.
    std::mt19937 random(12345);
    const auto randomText = [&](std::size_t maxLength) {
        std::string s(random() % (maxLength + 1), 'a');
        // Indices 0 and 1 both give 'a', so 'a' comes twice as often as 'b', which makes
        // delimiters that overlap themselves likely.
        for (char& c : s) c = "aab"[random() % 3];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string text = randomText(24);
        std::string delimiter = randomText(5);
        // An empty delimiter is avoided because find("") matches at start every time, and the
        // reference loop below would never advance.
        if (delimiter.empty()) delimiter = "a";
        std::vector<std::string> expected;
        std::size_t start = 0;
        // The search resumes just past the whole match, the non-overlapping rule SplitText must
        // share.
        for (std::size_t at; (at = text.find(delimiter, start)) != std::string::npos; start = at + delimiter.size()) {
            expected.push_back(text.substr(start, at - start));
        }
        expected.push_back(text.substr(start));
        ASSERT_EQ(SplitText(text, delimiter), expected) << text << " / " << delimiter;
    }
}

TEST(TrimTest, TakesTheGivenBlanksOffBothEnds) {
    const struct {
        std::string_view text;
        std::string_view leading;
        std::string_view trailing;
        std::string_view expected;
    } cases[] = {
        // The default blanks: what /proc and the registry pad their texts with.
        {" \t model name\t: x \r\n", " \t\r\n", " \t\r\n", "model name\t: x"},
        {"tavro\n", " \t\r\n", " \t\r\n", "tavro"},
        {" \r\n\t ", " \t\r\n", " \t\r\n", ""},
        {"", " \t\r\n", " \t\r\n", ""},
        {"a  b", " \t\r\n", " \t\r\n", "a  b"},
        {"\v a \f", " \t\r\n", " \t\r\n", "\v a \f"},
        // Spaces and tabs alone (the settings file): a carriage return is content.
        {"\tkey \r", " \t", " \t", "key \r"},
        {"\r key", " \t", " \t", "\r key"},
        // A field of a response: a carriage return goes at the end only.
        {" chunked \r\r", " \t", " \t\r", "chunked"},
        {"\rchunked", " \t", " \t\r", "\rchunked"},
        {" \r ", " \t", " \t\r", ""},
        // The start alone.
        {"  [config]  ", " \t", "", "[config]  "},
        // Chinese text is never cut into: no byte of it is a blank.
        {" \xe8\x93\x9d\xe6\x9d\x89 ", " \t\r\n", " \t\r\n", "\xe8\x93\x9d\xe6\x9d\x89"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(Trim(c.text, c.leading, c.trailing), c.expected);
        // The two-argument form uses one set for both ends, so it is checked wherever the table
        // gives equal sets.
        if (c.leading == c.trailing) EXPECT_EQ(Trim(c.text, c.leading), c.expected);
    }
    // The default set is space, tab, carriage return and line feed; \v and \f stay, as the table
    // above shows.
    EXPECT_EQ(Trim(" \t\r\nx\n"), "x") << "spaces, tabs and line ends unless told";
}

// The suffix drops only when at least one character precedes it, and only once. Case folds for
// ASCII letters alone.
TEST(WithoutExeTest, DropsOneTrailingExeOfAnyCaseAfterAName) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"notepad.exe", "notepad"},
        {"NOTEPAD.EXE", "NOTEPAD"},
        {"notepad.ExE", "notepad"},
        {"a.exe", "a"},
        {".exe", ".exe"},  // nothing before it: no name to keep
        {"exe", "exe"},
        {"", ""},
        {"notepad", "notepad"},
        {"notepad.exe.exe", "notepad.exe"},
        {"notepad.exe ", "notepad.exe "},
        {"notepad.ex", "notepad.ex"},
        {"notepad.com", "notepad.com"},
        {"notepadexe", "notepadexe"},
        {"a\x0e"
         "exe",
         "a\x0e"
         "exe"},                           // a control character is no dot, whatever its bits
        {"a.\xc5\xbfxe", "a.\xc5\xbfxe"},  // nor is any letter but ASCII e and x an e or an x
        {"\xe8\xae\xb0\xe4\xba\x8b\xe6\x9c\xac.EXE", "\xe8\xae\xb0\xe4\xba\x8b\xe6\x9c\xac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithoutExe(std::string_view(c.name)), c.expected);
        // The same rule over wide names, as Windows gives them.
        const std::wstring wide(c.name, c.name + std::strlen(c.name));
        const std::wstring expected(c.expected, c.expected + std::strlen(c.expected));
        EXPECT_EQ(WithoutExe(std::wstring_view(wide)), expected);
    }
    // A non-ASCII character before the suffix is still a name to keep.
    EXPECT_EQ(WithoutExe(std::wstring_view(L"\u0130.exe")), L"\u0130");
    EXPECT_EQ(WithoutExe(std::wstring_view(L"a.\u0415XE")), L"a.\u0415XE") << "a Cyrillic Е is no E";
}

TEST(CodecTest, ChineseTextRoundTripsThroughGbk) {
    const std::string utf8 = "蓝杉定时器 现北京时间：2026年12月13日";
    const std::string gbk =
        "\xC0\xB6\xC9\xBC\xB6\xA8\xCA\xB1\xC6\xF7 \xCF\xD6\xB1\xB1\xBE\xA9\xCA\xB1\xBC\xE4\xA3\xBA"
        "2026\xC4\xEA"
        "12\xD4\xC2"
        "13\xC8\xD5";
    EXPECT_EQ(Utf8ToGbk(utf8), gbk);
    EXPECT_EQ(GbkToUtf8(gbk), utf8);
    EXPECT_EQ(Utf8ToGbk(""), "");
    EXPECT_EQ(GbkToUtf8(""), "");
    // An embedded NUL passes through, since lengths rather than terminators bound the text.
    EXPECT_EQ(GbkToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

// Each platform converts with its own tables; both must be code page 936 itself, whatever the machine's code page.
TEST(CodecTest, EveryCommonChineseCharacterRoundTrips) {
    const struct {
        const char* gbk;
        const char* utf8;
    } anchors[] = {
        {"\xB0\xA1", "啊"}, {"\xF7\xFE", "齄"}, {"\x81\x40", "丂"}, {"\xA1\xA1", "\xE3\x80\x80"}, {"\xA3\xA1", "！"},
    };
    for (const auto& a : anchors) {
        EXPECT_EQ(GbkToUtf8(a.gbk), a.utf8);
        EXPECT_EQ(Utf8ToGbk(a.utf8), a.gbk);
    }
    // The 6763 characters of the national standard's two levels.
    int count = 0;
    // Lead bytes 0xB0 to 0xF7 give 72 rows of 94 trail bytes, 6768 pairs. The five pairs 0xD7 0xFA
    // to 0xFE are skipped, leaving 6763.
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA) continue;  // unassigned
            const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = GbkToUtf8(gbk);
            // Each character decodes to three UTF-8 bytes and must not be the replacement sequence
            // used for broken input.
            ASSERT_EQ(utf8.size(), 3u) << std::hex << lead << trail;
            ASSERT_NE(utf8, "\xEF\xBF\xBD") << std::hex << lead << trail;
            ASSERT_EQ(Utf8ToGbk(utf8), gbk) << std::hex << lead << trail;
            ++count;
        }
    }
    EXPECT_EQ(count, 6763);
}

// Toward GBK, each unencodable or broken sequence becomes '?'. An overlong pair gives one '?' per
// byte. Toward UTF-8, a lead byte without a valid trail becomes one replacement and only the lead
// is consumed, so " x" survives.
TEST(CodecTest, UnencodableAndBrokenTextBecomesReplacement) {
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                        "b"),
              "a?b");                           // an emoji GBK lacks
    EXPECT_EQ(Utf8ToGbk("\xE0\xB8\x81"), "?");  // Thai: no look-alike substitute either
    EXPECT_EQ(Utf8ToGbk("a\xFF"
                        "b"),
              "a?b");
    EXPECT_EQ(Utf8ToGbk("\xE4\xB8"), "?");   // cut short
    EXPECT_EQ(Utf8ToGbk("\xC0\xAF"), "??");  // overlong
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(GbkToUtf8("a\xFF"
                        "b"),
              "a" + replacement + "b");
    EXPECT_EQ(GbkToUtf8("\xD6"), replacement);           // lead byte at the end
    EXPECT_EQ(GbkToUtf8("\xD6 x"), replacement + " x");  // lead byte without its trail
    EXPECT_EQ(GbkToUtf8("\xD6\xD0\xCE"), "中" + replacement);
}

TEST(ValueTest, IntegersAndTextsReadAsEachOther) {
    EXPECT_EQ(AsInteger(Value{std::int64_t{-5}}), -5);
    // Text inside a Value reads as ToInteger would read it: "01" gives 1 and "" gives 0.
    EXPECT_EQ(AsInteger(Value{std::string("01")}), 1);
    EXPECT_EQ(AsInteger(Value{std::string("")}), 0);
    EXPECT_EQ(AsText(Value{std::int64_t{32768}}), "32768");
    EXPECT_EQ(AsText(Value{std::string("关机")}), "关机");
}

TEST(NamesTest, EveryControlHasItsOwnName) {
    EXPECT_STREQ(ControlName(Ctl::MainWindow), "主窗口");
    EXPECT_STREQ(ControlName(Ctl::TargetYear), "编辑框年");
    EXPECT_STREQ(ControlName(Ctl::ClockLine), "标签时间");
    EXPECT_STREQ(ControlName(Ctl::ExitItem), "菜单退出");
    EXPECT_STREQ(PropName(Prop::TextColour), "TextColour");
    std::set<std::string> names;
    // Every index below kControlCount must have a non-empty name. insert returns false in .second
    // for a name already seen, which flags a duplicate.
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const std::string name = ControlName(static_cast<Ctl>(i));
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
}

}  // namespace
}  // namespace tavro
