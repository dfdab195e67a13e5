// What the Windows tests read and write around the program: whole files as bytes, and the autostart value.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

// A standard user, or any program under User Account Control, may not write under the local machine: while this
// lives, the Run key refuses it, as it does then. Reading it stays allowed.
class MachineRunKeyRefused {
public:
    MachineRunKeyRefused() {
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, READ_CONTROL | WRITE_DAC, &key_) != ERROR_SUCCESS) return;
        DWORD size = 0;
        RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, nullptr, &size);
        before_.resize(size);
        if (RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, before_.data(), &size) != ERROR_SUCCESS) return;
        PSECURITY_DESCRIPTOR denied = nullptr;
        // Everyone: no writing, everything else allowed.
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;KW;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1,
                                                                 &denied, nullptr)) {
            refused_ = RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, denied) == ERROR_SUCCESS;
            LocalFree(denied);
        }
    }
    ~MachineRunKeyRefused() {
        if (refused_) RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, before_.data());
        if (key_) RegCloseKey(key_);
    }
    MachineRunKeyRefused(const MachineRunKeyRefused&) = delete;
    MachineRunKeyRefused& operator=(const MachineRunKeyRefused&) = delete;
    bool refused() const { return refused_; }

private:
    HKEY key_ = nullptr;
    std::vector<BYTE> before_;
    bool refused_ = false;
};

}  // namespace tavro::test
