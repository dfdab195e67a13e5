// Paths as Windows compares them, on Wine's real file system: one file however its path is written.
#include "platform/win32/system/paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <string>

namespace tavro::test {
namespace {

// Gives the running executable's folder by cutting its path at the last backslash, so the tests
// work on real paths that exist under Wine's file system.
std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.find_last_of(L'\\'));
}

// Flips the case of every letter, so "Config.ini" becomes "cONFIG.INI" and each letter is spelled
// differently from the original.
std::wstring Swapped(std::wstring s) {
    for (wchar_t& ch : s) ch = static_cast<wchar_t>(std::iswupper(ch) ? std::towlower(ch) : std::towupper(ch));
    return s;
}

TEST(Paths, OneFileHoweverItsPathIsWritten) {
    const std::wstring dir = ProgramFolder();
    // The folder's own name, so a row can climb out with ".." and come back in by name.
    const std::wstring folder = dir.substr(dir.find_last_of(L'\\') + 1);
    // The settings file need not exist yet: the first start asks before it makes it.
    const std::wstring file = dir + L"\\no-such-config.ini";
    // The short name is asked of the folder, which exists, rather than of the file, which does
    // not.
    wchar_t shortDir[MAX_PATH] = {};
    GetShortPathNameW(dir.c_str(), shortDir, MAX_PATH);
    std::wstring forwardSlashes = file;
    for (wchar_t& ch : forwardSlashes)
        if (ch == L'\\') ch = L'/';

    struct Row {
        const char* name;
        std::wstring other;
        bool same;
    };
    const Row rows[] = {
        {"itself", file, true},
        {"in other case", Swapped(file), true},
        {"through . and ..", dir + L"\\.\\..\\" + folder + L"\\no-such-config.ini", true},
        {"with forward slashes", forwardSlashes, true},
        {"through the folder's 8.3 name", std::wstring(shortDir) + L"\\no-such-config.ini", true},
        {"another file in the folder", dir + L"\\config.ini", false},
        {"the same name in another folder", dir + L"\\sub\\no-such-config.ini", false},
        {"nothing", L"", false},
    };
    // Each row is checked in both orders, so the answer must not depend on which path comes first.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(win32::SamePath(file, r.other), r.same);
        EXPECT_EQ(win32::SamePath(r.other, file), r.same);
    }
    EXPECT_FALSE(win32::SamePath(L"", L"")) << "no path is no file";
}

}  // namespace
}  // namespace tavro::test
