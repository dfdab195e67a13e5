// The runtime's own services for real, without a window: program directory, settings file, registry.
#include "platform/win32/system/runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "machine_io.h"
#include "platform/win32/base/wide.h"

namespace tavro::test {
namespace {

const std::string kAutostart = "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\tavro";

// Wine shows the Unix root as drive Z:.
std::string AsWindowsPath(std::string unix) {
    for (char& ch : unix)
        if (ch == '/') ch = '\\';
    return "Z:" + unix;
}

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    void Clean() {
        DeleteFileW(win32::Widen(settings).c_str());
        runtime.DeleteRegistryValue(RegistryRoot::LocalMachine, kAutostart);
    }
    win32::Win32Runtime runtime;
    const std::string settings = runtime.ProgramDirectory() + "\\runtime-test.ini";
};

TEST_F(RuntimeTest, ProgramDirectoryIsTheFolderOfTheProgramWithoutTrailingBackslash) {
    EXPECT_EQ(runtime.ProgramDirectory(), AsWindowsPath(TAVRO_TEST_BINARY_DIR));
}

TEST_F(RuntimeTest, FileExistsOnlyForFiles) {
    const std::string file = runtime.ProgramDirectory() + "\\存在.txt";
    EXPECT_FALSE(runtime.FileExists(file));
    ASSERT_TRUE(runtime.WriteIniValue(file, "config", "x", "1"));
    EXPECT_TRUE(runtime.FileExists(file));
    EXPECT_FALSE(runtime.FileExists(runtime.ProgramDirectory())) << "a folder is no file";
    DeleteFileW(win32::Widen(file).c_str());
}

TEST_F(RuntimeTest, IniValuesRoundTripAsGbkBytesAndManyKeysGoInOneWrite) {
    EXPECT_EQ(runtime.ReadIniValue(settings, "config", "path"), "") << "absent file";
    ASSERT_TRUE(runtime.WriteIniValue(settings, "config", "path", "D:\\音乐"));
    EXPECT_EQ(ReadBytes(settings), "[config]\r\npath=D:\\\xD2\xF4\xC0\xD6\r\n");
    EXPECT_EQ(runtime.ReadIniValue(settings, "config", "path"), "D:\\音乐");

    ASSERT_TRUE(runtime.WriteIniValues(settings, "config", {{"years", "2026"}, {"path", "C:\\a.exe"}, {"min", "5"}}));
    EXPECT_EQ(ReadBytes(settings), "[config]\r\npath=C:\\a.exe\r\nyears=2026\r\nmin=5\r\n");
    EXPECT_EQ(runtime.ReadIniValues(settings, "config", {"min", "absent", "years"}),
              (std::vector<std::string>{"5", "", "2026"}));
}

TEST_F(RuntimeTest, RegistryValueUnderTheLocalMachineIsWrittenAndRemoved) {
    ASSERT_TRUE(runtime.WriteRegistryValue(RegistryRoot::LocalMachine, kAutostart, "\"C:\\程序\\tavro.exe\""));
    EXPECT_EQ(AutostartValue().value_or(L"(absent)"), L"\"C:\\程序\\tavro.exe\"");
    EXPECT_TRUE(runtime.DeleteRegistryValue(RegistryRoot::LocalMachine, kAutostart));
    EXPECT_FALSE(AutostartValue());
    EXPECT_FALSE(runtime.DeleteRegistryValue(RegistryRoot::LocalMachine, kAutostart))
        << "removing an absent value reports it";
    EXPECT_FALSE(runtime.WriteRegistryValue(static_cast<RegistryRoot>(2), kAutostart, "x")) << "an unknown root";
    EXPECT_FALSE(AutostartValue());
}

}  // namespace
}  // namespace tavro::test
