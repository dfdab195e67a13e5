// Whole-file replacement and the settings file on disk. Runs natively and, against the Windows build, under Wine,
// so every path is made with std::filesystem.
#include "core/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#else
#include <cstdlib>
#endif

#include "core/replace_temp.h"
#include "settings/ini.h"
#include "settings/settings_file.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Paths reach the code under test as UTF-8 strings, so the Chinese directory name takes the same
// route the program's own paths do.
std::string Utf8(const fs::path& p) {
    return p.u8string();
}

std::string ReadRaw(const fs::path& p) {
    // Reads in binary, so CR, NUL and 0x1A bytes come back unchanged; a missing file reads as an
    // empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteRaw(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sorted, so comparisons do not depend on the order in which the directory is enumerated.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(Utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh directory per test with Chinese in its name, as a program directory may well have.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        // The random number plus the clock stamp keep concurrent test processes out of each
        // other's directories.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        root_ = fs::temp_directory_path() /
                fs::u8path("tavro-files-" + std::to_string(seed()) + "-" + std::to_string(stamp));
        dir_ = root_ / fs::u8path("定时器 设置");
        fs::create_directories(dir_);
        file_ = dir_ / "config.ini";
    }
    void TearDown() override {
        std::error_code ignored;
        // Write permission comes back first, because the read-only test takes it away and
        // remove_all would otherwise fail inside the directory.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }

    fs::path root_, dir_, file_;
};

TEST_F(FilesTest, ReplacesWholeContentsByteForByte) {
    // The s suffix keeps the embedded NUL; a plain literal would end the string at it.
    const std::string bytes = "a\r\nb\nc\0\x1A\xFF tail"s;  // no text-mode translation, no stop at Ctrl-Z
    ASSERT_TRUE(ReplaceFileContents(Utf8(file_), bytes));
    EXPECT_EQ(ReadRaw(file_), bytes);
    EXPECT_EQ(ReadFileBytes(Utf8(file_)), bytes);

    ASSERT_TRUE(ReplaceFileContents(Utf8(file_), "short"));  // over an existing file
    EXPECT_EQ(ReadRaw(file_), "short");
    ASSERT_TRUE(ReplaceFileContents(Utf8(file_), ""));
    EXPECT_EQ(ReadFileBytes(Utf8(file_)), "");
    // Each replacement goes through a temporary file that must be gone once it finishes.
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"config.ini"});  // no temporary file left behind
}

TEST_F(FilesTest, MissingFilesAndDirectories) {
    EXPECT_EQ(ReadFileBytes(Utf8(file_)), std::nullopt);
    EXPECT_FALSE(PathIsFile(Utf8(file_)));
    // A directory does not count as a file: reading it gives nullopt, just as a missing path does.
    EXPECT_EQ(ReadFileBytes(Utf8(dir_)), std::nullopt);
    EXPECT_FALSE(PathIsFile(Utf8(dir_)));
    WriteRaw(file_, "x");
    EXPECT_TRUE(PathIsFile(Utf8(file_)));

    const fs::path nowhere = dir_ / "missing" / "config.ini";
    EXPECT_FALSE(ReplaceFileContents(Utf8(nowhere), "x"));
    EXPECT_FALSE(SettingsFile(Utf8(nowhere)).Write({{"min", "5"}}));
    // Writing never creates a missing parent directory.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    EXPECT_EQ(SettingsFile(Utf8(nowhere)).Read("min"), "");
}

TEST_F(FilesTest, AFailedReplacementLeavesTheOldBytes) {
    WriteRaw(file_, "[config]\r\nmin=1\r\n");
    // Something in the way of the temporary file: it cannot be created.
    const fs::path temp = fs::u8path(ReplacementTempPath(Utf8(file_)));
    ASSERT_EQ(temp.parent_path(), dir_);
    // A directory occupying the temporary file's name keeps it from being created, so both writers
    // must fail without touching the file.
    fs::create_directory(temp);
    EXPECT_FALSE(ReplaceFileContents(Utf8(file_), "new"));
    EXPECT_FALSE(SettingsFile(Utf8(file_)).Write({{"min", "2"}}));
    EXPECT_EQ(ReadRaw(file_), "[config]\r\nmin=1\r\n");
    fs::remove(temp);
    // With the obstacle gone the same write succeeds, showing the failure came only from the
    // temporary path.
    EXPECT_TRUE(SettingsFile(Utf8(file_)).Write({{"min", "2"}}));
    EXPECT_EQ(ReadRaw(file_), "[config]\r\nmin=2\r\n");
}

// As on a full disk: the write runs out of room half-way.
TEST_F(FilesTest, AWriteThatRunsOutOfRoomLeavesTheOldFileAndNoTemporary) {
    WriteRaw(file_, "[config]\r\nmin=1\r\n");
    // 256 KiB, four times the 64 KiB cap, so the write fails partway through rather than at the
    // start.
    const std::string tooBig(256 * 1024, 'x');
#ifdef _WIN32
    // The size limit has to be applied from outside here; without the variable the test cannot
    // force the failure.
    if (!std::getenv("TAVRO_FILE_SIZE_LIMITED")) GTEST_SKIP() << "runs through run-with-file-size-limit.sh";
    const bool written = ReplaceFileContents(Utf8(file_), tooBig);
#else
    // Files capped at 64 KiB for the length of the write; past the cap write() fails instead of a signal.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit capped = before;
    capped.rlim_cur = 64 * 1024;
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the test
    // process.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    const bool written = ReplaceFileContents(Utf8(file_), tooBig);
    // Limit and handler are restored in the reverse order they were changed, so later tests run
    // uncapped.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
#endif
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadRaw(file_), "[config]\r\nmin=1\r\n");
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"config.ini"}) << "the temporary file stayed behind";
}

TEST_F(FilesTest, AStrayTemporaryFileFromAKilledSaveIsHarmless) {
    WriteRaw(file_, "[config]\r\nmin=1\r\n");
    // A save killed half-way, by another process and by an earlier one that had this process's id.
    const fs::path otherTemp = fs::u8path(Utf8(file_) + ".~tmp999999");
    // The exact name this process's own writes use, so the next write has to cope with it already
    // existing.
    const fs::path ownTemp = fs::u8path(ReplacementTempPath(Utf8(file_)));
    WriteRaw(otherTemp, "[config]\r\nmi");
    WriteRaw(ownTemp, "[config]\r\nmin=");
    // Reads take only the real file and ignore both partial copies.
    EXPECT_EQ(SettingsFile(Utf8(file_)).Read("min"), "1");
    EXPECT_TRUE(SettingsFile(Utf8(file_)).Write({{"min", "2"}}));
    EXPECT_EQ(SettingsFile(Utf8(file_)).Read("min"), "2");
    EXPECT_EQ(ReadRaw(file_), "[config]\r\nmin=2\r\n");
    // The next write replaces this process's leftover; the test expects no trace of it afterwards.
    EXPECT_FALSE(fs::exists(ownTemp));
}

TEST_F(FilesTest, TheTemporaryFilesOfKilledWritesAreRemovedButNotThoseOfARunningWriter) {
    WriteRaw(file_, "[config]\r\nmin=1\r\n");
    const std::string path = Utf8(file_);
    // Left by a process that is gone, and by an earlier process that had this one's id.
    WriteRaw(fs::u8path(path + ".~tmp4000000000"), "[config]\r\nmi");
    WriteRaw(fs::u8path(ReplacementTempPath(path)), "[config]\r\nmin=");
    // Not leftovers of this file's writes.
    WriteRaw(dir_ / "config.ini.~tmpx", "");
    WriteRaw(dir_ / "other.ini.~tmp1", "");
    std::vector<std::string> kept = {"config.ini", "config.ini.~tmpx", "other.ini.~tmp1"};
#ifndef _WIN32
    // Another copy of the program, still running, in the middle of its write.
    const std::string running = "config.ini.~tmp" + std::to_string(::getppid());
    WriteRaw(dir_ / running, "[config]\r\n");
    kept.push_back(running);
    // Re-sorted because Listing returns its names in sorted order.
    std::sort(kept.begin(), kept.end());
#endif

    RemoveInterruptedReplacements(path);

    EXPECT_EQ(Listing(dir_), kept);
    // Cleanup removes leftovers only and leaves the settings file's bytes alone.
    EXPECT_EQ(ReadRaw(file_), "[config]\r\nmin=1\r\n");
}

TEST_F(FilesTest, SettingsValuesAreStoredAsGbk) {
    const std::string path = Utf8(file_);
    // With no file yet, a missing key reads as an empty string.
    EXPECT_EQ(SettingsFile(path).Read("path"), "");  // no file yet
    ASSERT_TRUE(SettingsFile(path).Write({{"path", "D:\\音乐\\中文.mp3"}}));
    ASSERT_TRUE(SettingsFile(path).Write({{"min", "05"}}));
    // The first write creates the "[config]" header and CRLF line ends. The path is stored in GBK
    // bytes, and the second key is appended after the first.
    EXPECT_EQ(ReadRaw(file_), "[config]\r\npath=D:\\\xD2\xF4\xC0\xD6\\\xD6\xD0\xCE\xC4.mp3\r\nmin=05\r\n");
    EXPECT_EQ(SettingsFile(path).Read("path"), "D:\\音乐\\中文.mp3");
    EXPECT_EQ(SettingsFile(path).Read("min"), "05");
    EXPECT_EQ(SettingsFile(path).Read("hour"), "");
    // Section and key names are matched regardless of case.
    EXPECT_EQ(ReadIniValuesFromFile(path, "CONFIG", {"MIN"}).front(), "05");
}

TEST_F(FilesTest, AForeignFileKeepsEveryOtherByte) {
    const std::string before =
        "; written elsewhere\r\n"
        "[window]\n"
        "left=50\n"
        "\r\n"
        "[config]\r\n"
        "years = 2025\r\n"
        "unknown=\xD6\xD0\r\n"
        "min=7\r\n";
    WriteRaw(file_, before);
    // Only the "years" line is rewritten, dropping the spaces around "="; comments, other
    // sections, LF endings and unknown keys keep their bytes.
    ASSERT_TRUE(SettingsFile(Utf8(file_)).Write({{"years", "2026"}}));
    // A new key goes at the end of the [config] section.
    ASSERT_TRUE(SettingsFile(Utf8(file_)).Write({{"path", "C:\\a.exe"}}));
    EXPECT_EQ(ReadRaw(file_),
              "; written elsewhere\r\n"
              "[window]\n"
              "left=50\n"
              "\r\n"
              "[config]\r\n"
              "years=2026\r\n"
              "unknown=\xD6\xD0\r\n"
              "min=7\r\n"
              "path=C:\\a.exe\r\n");
    // The unknown key's GBK bytes come back converted to UTF-8.
    EXPECT_EQ(SettingsFile(Utf8(file_)).Read("unknown"), "中");
}

TEST_F(FilesTest, AReadOnlyDirectoryRefusesTheWrite) {
#ifdef _WIN32
    GTEST_SKIP() << "a read-only directory does not stop file creation on Windows";
#else
    WriteRaw(file_, "[config]\r\nmin=1\r\n");
    // Leaves only read and search permission, so nothing can be created in the directory; TearDown
    // restores write permission.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    {
        std::ofstream probe(dir_ / "probe");
        // A process that can still create the probe file ignores directory permissions, and then
        // the test has nothing to check.
        if (probe.is_open()) GTEST_SKIP() << "directory permissions do not bind this user (running as root)";
    }
    EXPECT_FALSE(ReplaceFileContents(Utf8(file_), "x"));
    EXPECT_FALSE(SettingsFile(Utf8(file_)).Write({{"min", "2"}}));
    EXPECT_EQ(ReadRaw(file_), "[config]\r\nmin=1\r\n");
    // The refused writes leave the old file readable with its old value.
    EXPECT_EQ(SettingsFile(Utf8(file_)).Read("min"), "1");
#endif
}

}  // namespace
}  // namespace tavro
