// Start-up and Save over settings files that neither this program nor the platform's INI functions wrote: binary
// garbage, very long lines, keys in another case. Nothing may crash or hang, and what can be read is read.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "fakes/harness.h"
#include "settings/settings_file.h"

namespace tavro::test {
namespace {

void PutFile(Harness& h, const std::string& bytes) {
    std::ofstream out(h.settings.Path(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

std::string Garbage(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    return bytes;
}

void TypeAndSave(Harness& h) {
    h.window.PutText(Ctl::TargetYear, "2024");
    h.window.PutText(Ctl::TargetMonth, "5");
    h.window.PutText(Ctl::TargetDay, "3");
    h.window.PutText(Ctl::TargetHour, "14");
    h.window.PutText(Ctl::TargetMinute, "30");
    h.window.PutText(Ctl::TaskPath, "C:\\音乐\\歌.mp3");
    SaveSettings(h.ctx);
}

TEST(SettingsBadInput, GarbageFilesStartAndSaveCleanly) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        Harness h;
        // Garbage in front keeps a real section after it reachable only when the garbage ends its line.
        const std::string garbage = Garbage(4096, seed);
        PutFile(h, garbage + "\r\n[config]\r\nzxh=1\r\nyears=2031\r\n");

        InitMainWindow(h.ctx);
        // The file exists, so no defaults are written over the user's file.
        EXPECT_TRUE(h.settings.Bytes()->rfind(garbage, 0) == 0) << "seed " << seed;

        TypeAndSave(h);
        const std::string after = *h.settings.Bytes();
        // The foreign bytes before our section stay as they were; every key reads back what Save wrote.
        EXPECT_EQ(after.substr(0, garbage.size()), garbage) << "seed " << seed;
        const std::string path = h.settings.Path();
        EXPECT_EQ(SettingsFile(path).Read("min"), "30") << "seed " << seed;
        EXPECT_EQ(SettingsFile(path).Read("path"), "C:\\音乐\\歌.mp3") << "seed " << seed;
        EXPECT_EQ(SettingsFile(path).Read("Js"), "0") << "seed " << seed;
    }
}

TEST(SettingsBadInput, BinaryValuesAndNulBytesDoNotCrashStartUp) {
    Harness h;
    static const char kBytes[] =
        "[config]\r\nyears=20\0"
        "24\r\npath=\xFF\xFE\x81\r\nzxh=\x01\r\n";
    PutFile(h, std::string(kBytes, sizeof kBytes - 1));
    InitMainWindow(h.ctx);
    EXPECT_FALSE(h.window.IsTicked(Ctl::MinimiseToTray));  // "\x01" is no 1
    EXPECT_FALSE(h.window.TextOf(Ctl::TaskPath).empty());  // shown, with the undecodable bytes replaced
}

TEST(SettingsBadInput, VeryLongLinesAreReadWhole) {
    Harness h;
    const std::string longPath(1 << 20, 'x');
    PutFile(h, std::string(300000, ';') + "\n[config]\npath=" + longPath + "\nmin=7\n");
    InitMainWindow(h.ctx);
    EXPECT_EQ(h.window.TextOf(Ctl::TaskPath), longPath);
    EXPECT_EQ(h.window.TextOf(Ctl::TargetMinute), "7");
}

TEST(SettingsBadInput, KeysAndSectionInAnotherCaseAreTheSameKeys) {
    Harness h;
    PutFile(h, "[CONFIG]\r\nYEARS = 2030\r\nZxH=1\r\nTISHI=1\r\n");
    InitMainWindow(h.ctx);
    EXPECT_EQ(h.window.TextOf(Ctl::TargetYear), "2030");
    EXPECT_TRUE(h.window.IsTicked(Ctl::MinimiseToTray));
    EXPECT_TRUE(h.window.IsTicked(Ctl::Reminder));

    // Save rewrites those keys in place rather than adding a second copy in our spelling.
    TypeAndSave(h);
    const std::string after = *h.settings.Bytes();
    EXPECT_EQ(after.find("YEARS"), std::string::npos);
    EXPECT_EQ(after.find("years=2024"), after.rfind("years=2024"));
    EXPECT_EQ(after.find("ZxH"), std::string::npos);
    EXPECT_EQ(h.Stored("zxh"), "1");
}

}  // namespace
}  // namespace tavro::test
