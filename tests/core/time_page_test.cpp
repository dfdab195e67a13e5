#include "nettime/time_page.h"

#include <gtest/gtest.h>

#include "core/codec.h"
#include "core/text.h"

namespace tavro {
namespace {

using namespace std::string_literals;

// The page is GBK; these are the bytes the page must carry.
const std::string kMarker = "\xB7\xFE\xCE\xF1\xC6\xF7\xCA\xB1\xBC\xE4:";  // "服务器时间:"

// year "年" month "月" day "日" and hour "时" minute "分" second "秒", in GBK.
std::string Date(const std::string& y, const std::string& m, const std::string& d) {
    return y + "\xC4\xEA" + m + "\xD4\xC2" + d + "\xC8\xD5";
}
std::string Clock(const std::string& h, const std::string& m, const std::string& s) {
    return h + "\xCA\xB1" + m + "\xB7\xD6" + s + "\xC3\xEB";
}

const std::string kDate = Date("2026", "12", "13");
const std::string kWrite = "document.write('";
const std::string kScript = "<script>var hrs = 14;\r\nvar min = 05;\r\nvar sec = 09;</script>";

// The stretch after the marker: the date behind the second write, the script behind the fifth.
std::string Section(const std::string& date = kDate, const std::string& script = kScript) {
    return kWrite + "<b>')\r\n" + kWrite + date + "')\r\n" + kWrite + "x')" + kWrite + "y')" + kWrite + "')\r\n" +
           script;
}

std::string Page(const std::string& section) {
    return "<html><body>" + kMarker + section + "</body></html>";
}

TEST(TimePageTest, CutsTheTimeTextOutOfThePage) {
    const std::optional<std::string> text = ParseTimePage(Page(Section()));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, kDate + Clock("14", "05", "09"));
    // The bytes are GBK and read as the moment they name.
    EXPECT_EQ(GbkToUtf8(*text), "2026年12月13日14时05分09秒");
    EXPECT_EQ(ToDateTime(GbkToUtf8(*text)), (DateTime{2026, 12, 13, 14, 5, 9, 0}));
}

TEST(TimePageTest, TakesEveryPieceAsWritten) {
    const struct {
        std::string page;
        std::string expected;
    } cases[] = {
        // Leading zeros and blanks stay; nothing is checked against a range.
        {Page(Section(Date("0099", "00", "0"), "var hrs = 007;var min =  61;var sec = x ;")),
         Date("0099", "00", "0") + Clock("007", " 61", "x ")},
        // A value without ';' runs to the end of the script.
        {Page(Section("D", "var hrs = 1;var min = 2;var sec = 3")), "D" + Clock("1", "2", "3</body></html>")},
        // A date without its "')" is the whole of its piece, up to the next write.
        {Page(kWrite + kWrite + "D" + kWrite + kWrite + kWrite + "var hrs = 1;var min = 2;var sec = 3;"),
         "D" + Clock("1", "2", "3")},
        // The marker once, at the very start: the section runs to the end of the page.
        {kMarker + Section("D", "var sec = 3;var min = 2;var hrs = 1;"), "D" + Clock("1", "2", "3")},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTimePage(c.page), c.expected) << c.page;
}

TEST(TimePageTest, AMissingPieceFails) {
    const std::string fiveWrites = kWrite + "a')" + kWrite + kDate + "')" + kWrite + kWrite + kWrite;
    const std::string fourWrites = kWrite + "a')" + kWrite + kDate + "')" + kWrite + kWrite + kScript;
    const struct {
        const char* why;
        std::string page;
    } cases[] = {
        {"empty page", ""},
        {"garbage", "\0\xFF\xFE<html>')document.write(';"s},
        {"no marker", "<html>" + Section() + "</html>"},
        {"full-width colon in the marker", "\xB7\xFE\xCE\xF1\xC6\xF7\xCA\xB1\xBC\xE4\xA3\xBA" + Section()},
        {"marker in UTF-8", "服务器时间:" + Section()},
        {"marker at the very end", "<html>" + kMarker},
        {"no write after the marker", Page("var hrs = 1;var min = 2;var sec = 3;")},
        {"four writes only", Page(fourWrites)},
        {"a sixth write cuts the script off", Page(fiveWrites + "x" + kWrite + kScript)},
        {"hour written without spaces", Page(Section(kDate, "var hrs=14;var min = 05;var sec = 09;"))},
        {"no minute", Page(Section(kDate, "var hrs = 14;var sec = 09;"))},
        {"no second", Page(Section(kDate, "var hrs = 14;var min = 05;"))},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTimePage(c.page), std::nullopt) << c.why;
}

TEST(TimePageTest, OnlyTheTextBetweenTheFirstTwoMarkersCounts) {
    // Everything sits behind the second marker: not searched.
    EXPECT_EQ(ParseTimePage("<p>" + kMarker + "<p>" + kMarker + Section()), std::nullopt);
    // The script behind the second marker does not complete the first section.
    EXPECT_EQ(ParseTimePage(Page(Section(kDate, "var hrs = 1;var min = 2;") + kMarker + "var sec = 3;")), std::nullopt);
    // A complete first section wins over a different second one.
    EXPECT_EQ(ParseTimePage(Page(Section("A", "var hrs = 1;var min = 2;var sec = 3;") + kMarker +
                                 Section("B", "var hrs = 4;var min = 5;var sec = 6;"))),
              "A" + Clock("1", "2", "3"));
}

}  // namespace
}  // namespace tavro
