// Paths as Windows compares them: a file reached as C:\Tools\config.ini, c:\tools\CONFIG.INI, through an 8.3 name,
// a "..", a junction or a substituted drive is one file.
#pragma once

#include <string>

namespace tavro::win32 {

// The full path of `path`, resolved to the file's final path where the file or its folder exists, and case-folded
// as the file system folds names (each character to upper case, the same for every language). Equal for two paths
// of one file; "" for a path that is none.
std::wstring ComparablePath(const std::wstring& path);

// Whether the two paths name one file; never for an empty one.
bool SamePath(const std::wstring& a, const std::wstring& b);

}  // namespace tavro::win32
