#include "settings/ini.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

// A file as Windows' own INI functions and a hand editor leave it: another section first, spaces around '=',
// mixed case, an LF-only line, an empty value, a comment, a repeated key, the section a second time.
const std::string kFile =
    "[other]\r\n"
    "years=1999\r\n"
    "\r\n"
    "[ Config ]\r\n"
    "  Years \t=  2026 \r\n"
    "month=12\n"
    "day=\r\n"
    "; hour=1\r\n"
    "hour=9\r\n"
    "hour=10\r\n"
    "\r\n"
    "[config]\r\n"
    "min=5\r\n"
    "[last]\r\n"
    "k=v";

TEST(IniGetTest, FindsTheFirstKeyOfTheFirstSection) {
    const struct {
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    } cases[] = {
        {"config", "years", "2026"},      // blanks around the key and the value ignored
        {"CONFIG", "YEARS", "2026"},      // names match without regard to case
        {"config", "month", "12"},        // LF-only line
        {"config", "day", ""},            // present but empty
        {"config", "hour", "9"},          // the first of two wins; the commented one is another key
        {"config", "min", std::nullopt},  // only in the second [config]
        {"other", "years", "1999"},
        {"last", "k", "v"},  // last line without a line ending
        {"config", "path", std::nullopt},
        {"nosuch", "years", std::nullopt},
        {"config", "k", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(IniGet(kFile, c.section, c.key), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(IniGet("", "config", "years"), std::nullopt);
    EXPECT_EQ(IniGet("years=1\r\n", "config", "years"), std::nullopt);  // a key before any section belongs to none
}

TEST(IniGetTest, TwoByteGbkCharactersAreNotSyntax) {
    // 0xB0 0x5D is one character whose second byte is ']'; 0xB0 0x41 and 0xB0 0x61 are two different characters
    // whose second bytes differ only in ASCII case.
    const std::string file = "[\xB0\x5D]\r\n\xB0\x41=upper\r\nk=\xB0\x5D=x\r\n";
    EXPECT_EQ(IniGet(file, "\xB0\x5D", "\xB0\x41"), "upper");
    EXPECT_EQ(IniGet(file, "\xB0\x5D", "\xB0\x61"), std::nullopt);
    EXPECT_EQ(IniGet(file, "\xB0\x5D", "k"), "\xB0\x5D=x");
}

TEST(IniSetTest, EditsOnlyTheKeyLine) {
    const struct {
        const char* why;
        std::string file, section, key, value, expected;
    } cases[] = {
        {"new file", "", "config", "years", "2026", "[config]\r\nyears=2026\r\n"},
        {"replaced in place, its LF ending and every other byte kept",
         "[a]\nx=1\n[config]\n  Years = 1 \nmonth=2\n; note\n", "config", "years", "2026",
         "[a]\nx=1\n[config]\nyears=2026\nmonth=2\n; note\n"},
        {"replaced on a last line without an ending", "[config]\r\nmin=1", "CONFIG", "MIN", "2", "[config]\r\nMIN=2"},
        {"appended after the section's last line, before blank lines and the next section",
         "[config]\r\nyears=1\r\n\r\n\r\n[other]\r\nk=v\r\n", "config", "min", "5",
         "[config]\r\nyears=1\r\nmin=5\r\n\r\n\r\n[other]\r\nk=v\r\n"},
        {"appended to a section whose last line has no ending", "[config]\r\nyears=1", "config", "min", "5",
         "[config]\r\nyears=1\r\nmin=5\r\n"},
        {"appended to an empty section", "[config]\r\n\r\n", "config", "min", "5", "[config]\r\nmin=5\r\n\r\n"},
        {"section appended to a file without a final line ending", "[other]\nk=v", "config", "min", "5",
         "[other]\nk=v\r\n[config]\r\nmin=5\r\n"},
        {"only the first key of the first section", "[config]\r\nmin=1\r\nmin=2\r\n[config]\r\nmin=3\r\n", "config",
         "min", "9", "[config]\r\nmin=9\r\nmin=2\r\n[config]\r\nmin=3\r\n"},
        {"a value that is empty", "[config]\r\npath=C:\\a.exe\r\n", "config", "path", "", "[config]\r\npath=\r\n"},
        {"GBK value bytes as they are", "", "config", "path", "\xD6\xD0\xCE\xC4",
         "[config]\r\npath=\xD6\xD0\xCE\xC4\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IniSet(c.file, c.section, c.key, c.value), c.expected) << c.why;
        EXPECT_EQ(IniGet(IniSet(c.file, c.section, c.key, c.value), c.section, c.key), c.value) << c.why;
    }
}

TEST(IniSetTest, AValueCannotStartALineOfItsOwn) {
    const std::string file = IniSet("[config]\r\nmin=1\r\n", "config", "min", "2\r\n[evil]\r\nyears=1999\nrun=1\r");
    EXPECT_EQ(file, "[config]\r\nmin=2  [evil]  years=1999 run=1 \r\n");
    EXPECT_EQ(IniGet(file, "evil", "years"), std::nullopt);
    EXPECT_EQ(IniGet(file, "config", "run"), std::nullopt);
    EXPECT_EQ(IniGet(file, "config", "min"), "2  [evil]  years=1999 run=1");
}

TEST(IniSetTest, SixteenKeysReadBackAfterEachOther) {
    const char* keys[] = {"years", "month", "day",    "hour",   "min",     "path",  "zxh",       "tongbu",
                          "Tishi", "run",   "Guanji", "reboot", "Zhuxiao", "Daiji", "Xianshiqi", "Js"};
    std::string file;
    for (int round = 0; round < 2; ++round) {
        for (const char* key : keys)
            file = IniSet(file, "config", key, std::string(key) + " value " + char('0' + round));
    }
    for (const char* key : keys) EXPECT_EQ(IniGet(file, "config", key), std::string(key) + " value 1") << key;
    EXPECT_EQ(file.find("[config]"), 0u);
    EXPECT_EQ(file.find("[config]", 1), std::string::npos);
    EXPECT_LT(file.find("years="), file.find("Js="));
}

}  // namespace
}  // namespace tavro
