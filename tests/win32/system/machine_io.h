// What the Windows tests read and write around the program: whole files as bytes, and the autostart value.
#pragma once

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/win32/base/wide.h"

namespace tavro::test {

inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The file's bytes; "" when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    std::string bytes;
    if (FILE* f = _wfopen(win32::Widen(path).c_str(), L"rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    if (FILE* f = _wfopen(win32::Widen(path).c_str(), L"wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The program's autostart value under `root`'s Run key, if there is one.
inline std::optional<std::wstring> AutostartValue(HKEY root = HKEY_LOCAL_MACHINE) {
    wchar_t data[1024] = {};
    DWORD size = sizeof data;
    if (RegGetValueW(root, kRunKey, L"tavro", RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(data);
}

}  // namespace tavro::test
