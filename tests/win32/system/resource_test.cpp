// The finished program's file: its version record and its four icons, read back as Windows reads them.
#include "platform/win32/res/resource.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Each byte of the build-time path becomes one wide character, and slashes become backslashes. For
// example, "/b/tavro.exe" becomes "\b\tavro.exe" and then "Z:\b\tavro.exe".
std::wstring ExePath() {
    std::wstring path;
    for (const char* p = TAVRO_EXE_PATH; *p; ++p) path += static_cast<wchar_t>(*p == '/' ? '\\' : *p);
    // A Unix path from the build: Wine shows the root of the Linux file system as drive Z:.
    return path[0] == L'\\' ? L"Z:" + path : path;
}

// The query path is "\StringFileInfo\<block>\<name>". A failed query or a null pointer yields
// "<missing>", so an absent entry shows up as a readable mismatch in the test output.
std::wstring QueryString(const std::vector<char>& info, const std::wstring& block, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), (L"\\StringFileInfo\\" + block + L"\\" + name).c_str(),
                        reinterpret_cast<void**>(&value), &length) ||
        !value)
        return L"<missing>";
    // The reported length can include trailing nulls, and the loop below trims them so that only
    // the text is compared.
    std::wstring s(value, length);
    while (!s.empty() && s.back() == L'\0') s.pop_back();
    return s;
}

#pragma pack(push, 2)
// This mirrors one entry of an RT_GROUP_ICON directory. Packing at 2 keeps it at 14 bytes (4 + 2 +
// 2 + 4 + 2) with no padding, so entries can be indexed straight out of the resource.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
// The 6-byte directory header; the entries follow it directly, which is why group + 1 points at
// the first one.
struct GroupIconHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

}  // namespace

TEST(ProgramFile, CarriesTheVersionRecordInChinesePrc) {
    const std::wstring exe = ExePath();
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
    ASSERT_GT(size, 0u) << "no version record in the program file";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00010001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00010001u);

    struct Translation {
        WORD language, codePage;
    }* translations = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length));
    // The length is in bytes here, and at least one language and code-page pair must be present
    // before translations[0] is read.
    ASSERT_GE(length, sizeof(Translation));
    EXPECT_EQ(translations[0].language, 0x0804);  // Chinese (PRC)

    wchar_t block[16];
    // The block name is the language and the code page, each written as four lowercase hex digits,
    // so language 0x0804 gives a name that starts with "0804".
    wsprintfW(block, L"%04x%04x", translations[0].language, translations[0].codePage);
    EXPECT_EQ(QueryString(info, block, L"FileVersion"), L"1.1.1.1");
    EXPECT_EQ(QueryString(info, block, L"ProductVersion"), L"1.1.1.1");
    EXPECT_EQ(QueryString(info, block, L"FileDescription"), L"定时小工具");
    EXPECT_EQ(QueryString(info, block, L"ProductName"), L"蓝杉定时器");
}

TEST(ProgramFile, EachIconHoldsFiveSizesAt32Bits) {
    // Loaded as data only, so no code in the program runs and only its resources are read.
    HMODULE exe = LoadLibraryExW(ExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr);
    for (int id : {IDI_ICON_A, IDI_ICON_B, IDI_ICON_C, IDI_ICON_D}) {
        SCOPED_TRACE(id);
        HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(id), RT_GROUP_ICON);
        ASSERT_NE(found, nullptr);
        const auto* group = static_cast<const GroupIconHeader*>(LockResource(LoadResource(exe, found)));
        ASSERT_NE(group, nullptr);
        // Guards the entry reads. With 5 entries the resource needs at least 6 + 5 × 14 = 76
        // bytes.
        ASSERT_GE(SizeofResource(exe, found), sizeof(GroupIconHeader) + group->count * sizeof(GroupIconEntry));
        const auto* entries = reinterpret_cast<const GroupIconEntry*>(group + 1);
        std::vector<int> sizes;
        for (WORD i = 0; i < group->count; ++i) {
            // In the icon format a width byte of 0 stands for 256.
            sizes.push_back(entries[i].width == 0 ? 256 : entries[i].width);
            EXPECT_EQ(entries[i].width, entries[i].height);
            EXPECT_EQ(entries[i].bitCount, 32);
            // Each image is there and decodes.
            HRSRC image = FindResourceW(exe, MAKEINTRESOURCEW(entries[i].id), RT_ICON);
            ASSERT_NE(image, nullptr);
            // The size the directory states must equal the size of the image resource itself.
            EXPECT_EQ(SizeofResource(exe, image), entries[i].bytes);
            // TRUE asks for an icon rather than a cursor, 0x00030000 is the resource format
            // version the call expects, and widths and heights of 0 use the default size.
            HICON icon = CreateIconFromResourceEx(static_cast<BYTE*>(LockResource(LoadResource(exe, image))),
                                                  entries[i].bytes, TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
            EXPECT_NE(icon, nullptr) << "image of " << sizes.back() << " px";
            if (icon) DestroyIcon(icon);
        }
        std::sort(sizes.begin(), sizes.end());
        // Sorting makes the directory's own order irrelevant; a 256-pixel image would show up here
        // as an extra entry.
        EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128}));
    }
    FreeLibrary(exe);
}
