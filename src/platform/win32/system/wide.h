// UTF-8 inside, UTF-16 at every Win32 call: the one pair of helpers the services use for that.
#pragma once

#include <string>

namespace tavro::win32::sys {

// Invalid UTF-8 becomes U+FFFD.
std::wstring Widen(const std::string& utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(const std::wstring& wide);
inline std::string Narrow(const wchar_t* wide) {
    return wide ? Narrow(std::wstring(wide)) : std::string();
}

}  // namespace tavro::win32::sys
