// Functions of Windows' own DLLs that the program needs only now and then (the file dialog, music, standby),
// loaded the first time they are needed rather than at start: each such DLL, with what it pulls in, costs the
// start under Wine a good part of a tenth of a second.
#pragma once

#include <windows.h>

namespace tavro::win32 {

// The loader's calls into kernel32, gathered so that tests can play a Windows 7 without the loader update
// (KB2533623), whose LoadLibraryExW refuses the LOAD_LIBRARY_SEARCH_* flags.
struct LoaderCalls {
    HMODULE (*moduleHandle)(LPCWSTR path);                        // GetModuleHandleW
    HMODULE (*loadLibraryEx)(LPCWSTR path, HANDLE, DWORD flags);  // LoadLibraryExW
    bool (*hasSearchFlags)();  // whether LoadLibraryExW takes LOAD_LIBRARY_SEARCH_* (kernel32 has AddDllDirectory)
};
LoaderCalls RealLoaderCalls();

// The system DLL `dll` ("powrprof.dll", a bare file name), loaded by its full path in the system folder, never
// from the program's folder or the current one, and with the DLLs it needs searched in the system folder first.
// Null when it is missing, or when `dll` is not a bare file name.
HMODULE LoadSystemDll(const wchar_t* dll, const LoaderCalls& calls = RealLoaderCalls());

// Its function `name`; null when either is missing.
FARPROC SystemDllFunction(const wchar_t* dll, const char* name, const LoaderCalls& calls = RealLoaderCalls());

// The same, typed.
template <typename F>
F SystemFunction(const wchar_t* dll, const char* name, const LoaderCalls& calls = RealLoaderCalls()) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(SystemDllFunction(dll, name, calls)));
}

}  // namespace tavro::win32
