// UTF-8 inside, UTF-16 at every Win32 call: the one pair of conversions the window layer uses.
#pragma once

#include <string>

namespace tavro::win32 {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
std::string Narrow(const wchar_t* utf16, int length);

}  // namespace tavro::win32
