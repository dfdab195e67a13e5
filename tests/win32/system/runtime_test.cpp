// The runtime's own services for real, without a window: program directory, settings file, autostart.
#include "platform/win32/system/runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "machine_io.h"
#include "platform/win32/base/wide.h"

namespace tavro::test {
namespace {

// Wine shows the Unix root as drive Z:.
std::string AsWindowsPath(std::string unix) {
    // Only right for an absolute Unix path. For example, "/t/b" becomes "Z:\t\b".
    for (char& ch : unix)
        if (ch == '/') ch = '\\';
    return "Z:" + unix;
}

class RuntimeTest : public ::testing::Test {
protected:
    // Cleaning before and after each test keeps a leftover settings file or Run value from one run
    // out of the next.
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    void Clean() {
        DeleteFileW(win32::Widen(settings).c_str());
        // Turning autostart off removes the Run values, and it succeeds when there is nothing to
        // remove (see the last test).
        runtime.SetStartWithSession(false);
    }
    win32::Win32Runtime runtime;
    // Declared after runtime, and members are initialised in declaration order, so runtime already
    // exists when ProgramDirectory is called here.
    const std::string settings = runtime.ProgramDirectory() + "\\runtime-test.ini";
};

TEST_F(RuntimeTest, TheSettingsFileIsBesideTheProgram) {
    // The program directory is the folder of the test binary itself, as Wine shows it.
    EXPECT_EQ(runtime.ProgramDirectory(), AsWindowsPath(TAVRO_TEST_BINARY_DIR));
    EXPECT_EQ(runtime.SettingsFilePath(), AsWindowsPath(TAVRO_TEST_BINARY_DIR) + "\\config.ini");
}

TEST_F(RuntimeTest, FileExistsOnlyForFiles) {
    const std::string file = runtime.ProgramDirectory() + "\\存在.txt";
    EXPECT_FALSE(runtime.FileExists(file));
    ASSERT_TRUE(runtime.WriteIniValue(file, "config", "x", "1"));
    EXPECT_TRUE(runtime.FileExists(file));
    // A folder exists on disk, but FileExists must still be false for it.
    EXPECT_FALSE(runtime.FileExists(runtime.ProgramDirectory())) << "a folder is no file";
    DeleteFileW(win32::Widen(file).c_str());
}

TEST_F(RuntimeTest, IniValuesRoundTripAsGbkBytesAndManyKeysGoInOneWrite) {
    EXPECT_EQ(runtime.ReadIniValue(settings, "config", "path"), "") << "absent file";
    ASSERT_TRUE(runtime.WriteIniValue(settings, "config", "path", "D:\\音乐"));
    // The file holds the value in the GBK code page rather than UTF-8, with CRLF line ends, and
    // reading it back gives the same UTF-8 text.
    EXPECT_EQ(ReadBytes(settings), "[config]\r\npath=D:\\\xD2\xF4\xC0\xD6\r\n");
    EXPECT_EQ(runtime.ReadIniValue(settings, "config", "path"), "D:\\音乐");

    ASSERT_TRUE(runtime.WriteIniValues(settings, "config", {{"years", "2026"}, {"path", "C:\\a.exe"}, {"min", "5"}}));
    // The existing key keeps its place and takes the new value, while new keys are appended in the
    // order given.
    EXPECT_EQ(ReadBytes(settings), "[config]\r\npath=C:\\a.exe\r\nyears=2026\r\nmin=5\r\n");
    // Results follow the order of the keys asked for, and an absent key gives an empty string.
    EXPECT_EQ(runtime.ReadIniValues(settings, "config", {"min", "absent", "years"}),
              (std::vector<std::string>{"5", "", "2026"}));
}

// Under the local machine where this user may write there (here he may; the window's tests take the right away),
// and then only there: a value under the user's own key goes, or the program would start twice.
TEST_F(RuntimeTest, StartWithTheSessionIsTheQuotedProgramUnderOneRunKeyAndGoesFromBoth) {
    const std::wstring command = L"\"" + win32::Widen(runtime.ProgramDirectory()) + L"\\tavro.exe\"";
    // A user-level value is planted first, so the test can see that turning autostart on removes
    // it. The size is in bytes and includes the terminating null.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, L"tavro", REG_SZ, command.c_str(),
                              static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);

    EXPECT_TRUE(runtime.SetStartWithSession(true));
    // value_or makes an absent value print as "(absent)" in the failure output.
    EXPECT_EQ(AutostartValue(HKEY_LOCAL_MACHINE).value_or(L"(absent)"), command);
    EXPECT_FALSE(AutostartValue(HKEY_CURRENT_USER));

    // Planted again, so turning autostart off must clear both keys.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, L"tavro", REG_SZ, command.c_str(),
                              static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_TRUE(runtime.SetStartWithSession(false));
    EXPECT_FALSE(AutostartValue(HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(AutostartValue(HKEY_CURRENT_USER));
    EXPECT_TRUE(runtime.SetStartWithSession(false)) << "nothing there to remove is no failure";
}

}  // namespace
}  // namespace tavro::test
