// Functions of Windows' own DLLs that the program needs only now and then (the file dialog, music), loaded the first
// time they are needed rather than at start: each such DLL, with what it pulls in, costs the start under Wine a
// good part of a tenth of a second.
#pragma once

#include <windows.h>

namespace tavro::win32 {

// The function `name` of the system DLL `dll` ("comdlg32.dll"), loaded from the system folder only, never from the
// program's folder or the current one; null when either is missing.
FARPROC SystemDllFunction(const wchar_t* dll, const char* name);

// The same, typed, looked up once per call site's type and name.
template <typename F>
F SystemFunction(const wchar_t* dll, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(SystemDllFunction(dll, name)));
}

}  // namespace tavro::win32
