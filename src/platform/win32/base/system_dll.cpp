#include "platform/win32/base/system_dll.h"

#include <string>

namespace tavro::win32 {
namespace {

HMODULE RealModuleHandle(LPCWSTR path) {
    return GetModuleHandleW(path);
}

HMODULE RealLoadLibraryEx(LPCWSTR path, HANDLE file, DWORD flags) {
    return LoadLibraryExW(path, file, flags);
}

// Microsoft's own test for the flags: they came with AddDllDirectory, in Windows 8 and in KB2533623 for 7.
bool RealHasSearchFlags() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel && GetProcAddress(kernel, "AddDllDirectory");
}

std::wstring SystemFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const UINT n = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
        if (n == 0) return {};
        if (n < folder.size()) {
            folder.resize(n);
            return folder;
        }
        folder.resize(n);  // too small: n is the size needed, its NUL included
    }
}

}  // namespace

LoaderCalls RealLoaderCalls() {
    return LoaderCalls{&RealModuleHandle, &RealLoadLibraryEx, &RealHasSearchFlags};
}

HMODULE LoadSystemDll(const wchar_t* dll, const LoaderCalls& calls) {
    const std::wstring name = dll ? dll : L"";
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos || name == L"." || name == L"..")
        return nullptr;
    const std::wstring folder = SystemFolder();
    if (folder.empty()) return nullptr;
    const std::wstring path = folder + L"\\" + name;
    // Loaded once for the rest of the run: a module handle counted up again is as good as the first.
    if (HMODULE module = calls.moduleHandle(path.c_str())) return module;
    if (calls.hasSearchFlags()) {
        if (HMODULE module = calls.loadLibraryEx(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
        // Refused flags say this loader does not know them after all; anything else is the DLL's own failure.
        if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    }
    // Without the flags: what the DLL needs is searched in its own folder, the system folder, before the others.
    return calls.loadLibraryEx(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC SystemDllFunction(const wchar_t* dll, const char* name, const LoaderCalls& calls) {
    HMODULE module = LoadSystemDll(dll, calls);
    return module ? GetProcAddress(module, name) : nullptr;
}

}  // namespace tavro::win32
