#include "platform/win32/system/privilege.h"

#include <windows.h>

#include "platform/win32/base/handle.h"

namespace tavro::win32::sys {

bool EnablePrivilege(const wchar_t* name) {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &opened)) return false;
    const OwnedHandle token(opened);
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    const bool ok = LookupPrivilegeValueW(nullptr, name, &tp.Privileges[0].Luid) &&
                    AdjustTokenPrivileges(token.get(), FALSE, &tp, 0, nullptr, nullptr);
    // AdjustTokenPrivileges succeeds even when the token lacks the privilege; that shows only here.
    return ok && GetLastError() == ERROR_SUCCESS;
}

}  // namespace tavro::win32::sys
