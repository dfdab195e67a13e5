// The runtime's own services for real, without a window: program directory, files, registry.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/win32/app/wide.h"

namespace tavro::test {
namespace {

// Wine shows the Unix root as drive Z:.
std::string AsWindowsPath(std::string unix) {
    // Each slash becomes a backslash before the drive is put in front, so "/build/tests" turns
    // into "\build\tests" and then "Z:\build\tests".
    for (char& ch : unix)
        if (ch == '/') ch = '\\';
    return "Z:" + unix;
}

class RuntimeTest : public ::testing::Test {
protected:
    // The reset runs in TearDown as well, which gtest calls even after a failed expectation, so
    // what one test wrote is cleared before the next test's SetUp runs.
    void SetUp() override { ResetMachineState(); }
    void TearDown() override { ResetMachineState(); }
    RecordingSystem system;
    // Declared after system, and members are built in declaration order, so the RecordingSystem
    // already exists when runtime takes it.
    win32::MainWindow runtime{system};
};

TEST_F(RuntimeTest, ProgramDirectoryIsTheFolderOfTheProgramWithoutTrailingBackslash) {
    EXPECT_EQ(runtime.ProgramDirectory(), AsWindowsPath(TAVRO_TEST_BINARY_DIR));
}

TEST_F(RuntimeTest, FileExistsOnlyForFiles) {
    // The file name is not ASCII, so the check also covers turning a UTF-8 path into a wide one.
    const std::string file = runtime.ProgramDirectory() + "\\存在.txt";
    EXPECT_FALSE(runtime.FileExists(file));
    WriteBytes(file, "x");
    EXPECT_TRUE(runtime.FileExists(file));
    // The program directory exists, so this proves that FileExists turns down folders and not only
    // absent paths.
    EXPECT_FALSE(runtime.FileExists(runtime.ProgramDirectory())) << "a folder is no file";
    DeleteFileW(win32::Widen(file).c_str());
}

TEST_F(RuntimeTest, IniValuesRoundTripAsGbkBytes) {
    const std::string file = SettingsPath();
    // SetUp has reset the machine state, so no settings file exists yet; a missing file gives an
    // empty string rather than a failure.
    EXPECT_EQ(runtime.ReadIniValue(file, "config", "path"), "") << "absent file";
    ASSERT_TRUE(runtime.WriteIniValue(file, "config", "path", "D:\\音乐"));
    // One section line, then key=value, each ended by CRLF; the non-ASCII part of the value is
    // expected as the literal bytes shown.
    EXPECT_EQ(ReadBytes(file), "[config]\r\npath=D:\\\xD2\xF4\xC0\xD6\r\n");
    EXPECT_EQ(runtime.ReadIniValue(file, "config", "path"), "D:\\音乐");
}

TEST_F(RuntimeTest, RegistryValueUnderTheLocalMachineIsWrittenAndRemoved) {
    const std::string path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\tavro";
    ASSERT_TRUE(runtime.WriteRegistryValue(4, path, "\"C:\\程序\\tavro.exe\""));
    EXPECT_EQ(AutostartValue().value_or(L"(absent)"), L"\"C:\\程序\\tavro.exe\"");
    EXPECT_TRUE(runtime.DeleteRegistryValue(4, path));
    EXPECT_FALSE(AutostartValue());
    // A second delete of the same value returns false, so callers can tell a removal from a no-op.
    EXPECT_FALSE(runtime.DeleteRegistryValue(4, path)) << "removing an absent value reports it";
    EXPECT_FALSE(runtime.WriteRegistryValue(2, path, "x")) << "only root 4 is known";
    EXPECT_FALSE(AutostartValue());
}

}  // namespace
}  // namespace tavro::test
