#include "platform/win32/system/paths.h"

#include <windows.h>

#include "platform/win32/base/handle.h"

namespace tavro::win32 {
namespace {

std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return {};
        if (n < full.size()) {
            full.resize(n);
            return full;
        }
        full.resize(n);  // n counts the room needed, the terminator included
    }
}

// The path the system itself keeps for the existing file or folder (long names, links followed, drive letters of
// substituted drives undone), without the "\\?\" that it comes with; "" when it does not exist or cannot be asked.
std::wstring FinalPath(const std::wstring& path) {
    // Only its attributes: any file, a folder too (backup semantics), whoever else has it open.
    const OwnedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return {};
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < final.size()) {
            final.resize(n);
            break;
        }
        final.resize(n + 1);
    }
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + final.substr(8);
    if (final.rfind(L"\\\\?\\", 0) == 0) return final.substr(4);
    return final;
}

std::wstring UpperCase(const std::wstring& s) {
    if (s.empty()) return s;
    std::wstring upper(s.size(), L'\0');
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, s.c_str(), static_cast<int>(s.size()),
                                upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
    if (n <= 0) return s;
    upper.resize(static_cast<std::size_t>(n));
    return upper;
}

}  // namespace

std::wstring ComparablePath(const std::wstring& path) {
    std::wstring full = FullPath(path);
    if (full.empty()) return {};
    std::wstring resolved = FinalPath(full);
    if (resolved.empty()) {
        // A file not made yet (the settings file at the first start): its folder's final path and its own name.
        const std::size_t slash = full.find_last_of(L'\\');
        if (slash != std::wstring::npos && slash > 0) {
            // The root of a drive is "X:\", with its backslash.
            std::wstring folder = FinalPath(full.substr(0, full[slash - 1] == L':' ? slash + 1 : slash));
            if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
            if (!folder.empty()) resolved = folder + full.substr(slash);
        }
    }
    return UpperCase(resolved.empty() ? full : resolved);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    const std::wstring x = ComparablePath(a);
    return !x.empty() && x == ComparablePath(b);
}

}  // namespace tavro::win32
