// GBK (code page 936) at the edges where bytes leave or enter the program: the settings file and the time page.
// Implemented once per platform (the platform's own converter), whatever the machine's own code page.
#pragma once

#include <string>

namespace tavro {

// Characters GBK cannot hold become '?'. Invalid UTF-8 sequences become '?'.
std::string Utf8ToGbk(const std::string& utf8);
// Bytes that are no GBK character become U+FFFD.
std::string GbkToUtf8(const std::string& gbk);

}  // namespace tavro
