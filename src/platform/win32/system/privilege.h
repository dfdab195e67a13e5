#pragma once

namespace tavro::win32::sys {

// Enables one privilege (SE_SHUTDOWN_NAME, SE_SYSTEMTIME_NAME, ...) on this process's token. False when the token
// does not hold it.
bool EnablePrivilege(const wchar_t* name);

}  // namespace tavro::win32::sys
