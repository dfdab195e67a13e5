/*
 * Converts text between UTF-8 and UTF-16 with Windows' code-page calls, each in two passes: the
 * first asks for the output length, and the second fills a string of exactly that length.
 */
#include "platform/win32/base/wide.h"

#include <windows.h>

#include <climits>

namespace tavro::win32 {

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) return {};
    const int length = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), n);
    return out;
}

std::string Narrow(const std::wstring& utf16) {
    // Each UTF-16 unit yields at most three UTF-8 bytes, so this bound keeps the output length
    // within an int.
    if (utf16.empty() || utf16.size() > INT_MAX / 4) return {};
    const int length = static_cast<int>(utf16.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, out.data(), n, nullptr, nullptr);
    return out;
}

std::string Narrow(const wchar_t* utf16) {
    return utf16 ? Narrow(std::wstring(utf16)) : std::string();
}

}  // namespace tavro::win32
