/*
 * Converts between UTF-8 and UTF-16 in two calls: the first asks Windows for the output length,
 * the second converts into a string of that size. Empty input, a failed conversion or an input too
 * long all give an empty string.
 */
#include "platform/win32/system/wide.h"

#include <windows.h>

#include <climits>

namespace tavro::win32::sys {

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(const std::wstring& wide) {
    // Any input this long is refused.
    if (wide.empty() || wide.size() > INT_MAX / 4) return {};
    const int len = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), len, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), len, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace tavro::win32::sys
