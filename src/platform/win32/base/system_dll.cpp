#include "platform/win32/base/system_dll.h"

#include <string>

namespace tavro::win32 {

FARPROC SystemDllFunction(const wchar_t* dll, const char* name) {
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, n) + L"\\" + dll;
    // Loaded once for the rest of the run: a module handle counted up again is as good as the first.
    HMODULE module = GetModuleHandleW(path.c_str());
    if (!module) module = LoadLibraryW(path.c_str());
    return module ? GetProcAddress(module, name) : nullptr;
}

}  // namespace tavro::win32
