// What the program keeps on this machine, for real and without a window: its folder, its settings file, its
// autostart value.
#include <gtest/gtest.h>

#include <cstdio>
#include <cwctype>
#include <optional>

#include "machine_io.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/autostart.h"
#include "platform/win32/system/program_folder.h"
#include "settings/settings_file.h"

namespace tavro::test {
namespace {

// Wine shows the Unix root as drive Z:.
std::string AsWindowsPath(std::string unix) {
    for (char& ch : unix)
        if (ch == '/') ch = '\\';
    return "Z:" + unix;
}

class MachineSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    void Clean() {
        DeleteFileW(win32::Widen(settings).c_str());
        autostart.Set(false);
    }
    win32::RegistryAutostart autostart{win32::ProgramDirectory()};
    const std::string settings = win32::ProgramDirectory() + "\\runtime-test.ini";
};

TEST_F(MachineSettingsTest, TheSettingsFileIsBesideTheProgram) {
    EXPECT_EQ(win32::ProgramDirectory(), AsWindowsPath(TAVRO_TEST_BINARY_DIR));
    EXPECT_EQ(win32::SettingsFilePath(), AsWindowsPath(TAVRO_TEST_BINARY_DIR) + "\\config.ini");
}

TEST_F(MachineSettingsTest, TheSettingsFileExistsOnlyAsAFile) {
    const std::string file = win32::ProgramDirectory() + "\\存在.txt";
    SettingsFile store(file);
    EXPECT_FALSE(store.Exists());
    ASSERT_TRUE(store.Write({{"x", "1"}}));
    EXPECT_TRUE(store.Exists());
    EXPECT_FALSE(SettingsFile(win32::ProgramDirectory()).Exists()) << "a folder is no file";
    DeleteFileW(win32::Widen(file).c_str());
}

TEST_F(MachineSettingsTest, IniValuesRoundTripAsGbkBytesAndManyKeysGoInOneWrite) {
    SettingsFile store(settings);
    EXPECT_EQ(store.Read("path"), "") << "absent file";
    ASSERT_TRUE(store.Write({{"path", "D:\\音乐"}}));
    EXPECT_EQ(ReadBytes(settings), "[config]\r\npath=D:\\\xD2\xF4\xC0\xD6\r\n");
    EXPECT_EQ(store.Read("path"), "D:\\音乐");

    ASSERT_TRUE(store.Write({{"years", "2026"}, {"path", "C:\\a.exe"}, {"min", "5"}}));
    EXPECT_EQ(ReadBytes(settings), "[config]\r\npath=C:\\a.exe\r\nyears=2026\r\nmin=5\r\n");
    EXPECT_EQ(store.Read({"min", "absent", "years"}), (std::vector<std::string>{"5", "", "2026"}));
}

// Under the local machine where this user may write there (here he may; the window's tests take the right away),
// and then only there: a value under the user's own key goes, or the program would start twice.
TEST_F(MachineSettingsTest, StartWithTheSessionIsTheQuotedProgramUnderOneRunKeyAndGoesFromBoth) {
    const std::wstring command = L"\"" + win32::Widen(win32::ProgramDirectory()) + L"\\tavro.exe\"";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, L"tavro", REG_SZ, command.c_str(),
                              static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);

    EXPECT_TRUE(autostart.Set(true));
    EXPECT_EQ(AutostartValue(HKEY_LOCAL_MACHINE).value_or(L"(absent)"), command);
    EXPECT_FALSE(AutostartValue(HKEY_CURRENT_USER));

    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, L"tavro", REG_SZ, command.c_str(),
                              static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_TRUE(autostart.Set(false));
    EXPECT_FALSE(AutostartValue(HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(AutostartValue(HKEY_CURRENT_USER));
    EXPECT_TRUE(autostart.Set(false)) << "nothing there to remove is no failure";
}

void SetRunValue(HKEY root, const std::wstring& command) {
    ASSERT_EQ(RegSetKeyValueW(root, kRunKey, L"tavro", REG_SZ, command.c_str(),
                              static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

std::wstring UpperCase(std::wstring s) {
    for (wchar_t& ch : s) ch = static_cast<wchar_t>(towupper(ch));
    return s;
}

// A standard user's Save after an administrator's: where the local machine's value already starts this program, a
// value under the user's own key would start it a second time at every log-on, so there is none, and one left from
// before goes. A value that starts another copy is no reason to leave the user without.
TEST_F(MachineSettingsTest, WithoutTheRightToTheLocalMachineItsValueForThisProgramIsEnough) {
    const std::wstring dir = win32::Widen(win32::ProgramDirectory());
    const std::wstring command = L"\"" + dir + L"\\tavro.exe\"";
    const std::wstring folder = dir.substr(dir.find_last_of(L'\\') + 1);
    struct Row {
        const char* name;
        std::wstring machine;
        bool userBefore;
        bool userAfter;
    };
    const Row rows[] = {
        {"as this program writes it", command, false, false},
        {"as this program writes it, with the user's own left from before", command, true, false},
        {"unquoted, in other case, through ..", UpperCase(dir) + L"\\..\\" + folder + L"\\TAVRO.EXE", false, false},
        {"another copy's", L"\"" + dir + L"\\copy\\tavro.exe\"", false, true},
        {"another copy's, with the user's own left from before", L"\"" + dir + L"\\copy\\tavro.exe\"", true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetRunValue(HKEY_LOCAL_MACHINE, r.machine);
        if (r.userBefore) SetRunValue(HKEY_CURRENT_USER, command);
        {
            MachineRunKeyRefused refused;
            ASSERT_TRUE(refused.refused());
            EXPECT_TRUE(autostart.Set(true));
            EXPECT_EQ(AutostartValue(HKEY_LOCAL_MACHINE).value_or(L"(absent)"), r.machine) << "left as it was";
            if (r.userAfter) {
                EXPECT_EQ(AutostartValue(HKEY_CURRENT_USER).value_or(L"(absent)"), command);
            } else {
                EXPECT_FALSE(AutostartValue(HKEY_CURRENT_USER));
            }
        }
        // Off takes both away, once the local machine's key may be written.
        EXPECT_TRUE(autostart.Set(false));
        EXPECT_FALSE(AutostartValue(HKEY_LOCAL_MACHINE));
        EXPECT_FALSE(AutostartValue(HKEY_CURRENT_USER));
    }
}

}  // namespace
}  // namespace tavro::test
