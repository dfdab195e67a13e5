#include "platform/win32/system/autostart.h"

#include <windows.h>

#include <optional>

#include "platform/win32/base/handle.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/paths.h"

namespace tavro::win32 {
namespace {

// The autostart value: `tavro` under a Run key, the program's path quoted so that a folder with blanks starts this
// program and not a prefix of its path.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"tavro";

bool WriteRunValue(HKEY root, const std::wstring& command) {
    HKEY opened = nullptr;
    if (RegCreateKeyExW(root, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const OwnedKey key(opened);
    return RegSetValueExW(key.get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                          static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// True once the value is gone, also when it was never there.
bool DeleteRunValue(HKEY root) {
    HKEY opened = nullptr;
    const LSTATUS open = RegOpenKeyExW(root, kRunKey, 0, KEY_SET_VALUE, &opened);
    if (open != ERROR_SUCCESS) return open == ERROR_FILE_NOT_FOUND;
    const OwnedKey key(opened);
    const LSTATUS deleted = RegDeleteValueW(key.get(), kRunValue);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

// The program that the local machine's value starts: its command's first word, quoted or not (the value may come
// from an earlier copy, written without quotes); nothing when there is no value.
std::optional<std::wstring> MachineRunProgram() {
    wchar_t data[2048] = {};
    DWORD size = sizeof data - sizeof(wchar_t);
    // A value of the expanding kind comes expanded.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring command(data);
    const std::size_t start = command.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return std::wstring();
    command.erase(0, start);
    if (command[0] == L'"') {
        const std::size_t end = command.find(L'"', 1);
        return command.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
    }
    // Unquoted, the whole value is the path: a folder may hold blanks, and the program takes no arguments.
    const std::size_t end = command.find_last_not_of(L" \t");
    return command.substr(0, end + 1);
}

}  // namespace

RegistryAutostart::RegistryAutostart(std::string programDirectory) : programDirectory_(std::move(programDirectory)) {}

bool RegistryAutostart::Set(bool on) {
    if (!on) {
        const bool machine = DeleteRunValue(HKEY_LOCAL_MACHINE);
        return DeleteRunValue(HKEY_CURRENT_USER) && machine;
    }
    const std::wstring program = Widen(programDirectory_) + L"\\tavro.exe";
    const std::wstring command = L"\"" + program + L"\"";
    // For every user of the computer where this user may say so; otherwise (a standard user, or any program under
    // User Account Control) for this user, which is what the user asked for by ticking the box. Never both: the
    // program would start twice.
    if (WriteRunValue(HKEY_LOCAL_MACHINE, command)) {
        DeleteRunValue(HKEY_CURRENT_USER);
        return true;
    }
    // An administrator's Save already starts this program for every user, this one included: a standard user's Save
    // after it leaves that value as it is and adds none of its own.
    if (const std::optional<std::wstring> machine = MachineRunProgram(); machine && SamePath(*machine, program)) {
        DeleteRunValue(HKEY_CURRENT_USER);
        return true;
    }
    return WriteRunValue(HKEY_CURRENT_USER, command);
}

}  // namespace tavro::win32
