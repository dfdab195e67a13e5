// UTF-8 inside, UTF-16 at every Win32 call: the one pair of conversions the Windows build uses.
#pragma once

#include <string>

namespace tavro::win32 {

// Invalid UTF-8 becomes U+FFFD.
std::wstring Widen(const std::string& utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(const std::wstring& utf16);
std::string Narrow(const wchar_t* utf16);  // NUL-terminated; null gives the empty text

}  // namespace tavro::win32
