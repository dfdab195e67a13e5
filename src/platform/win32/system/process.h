#pragma once

#include <string>

namespace tavro::win32::sys {

// Ends every process whose executable name is `name`, ignoring case; "notepad" matches "notepad.exe" too. Never
// this process itself. True when at least one process was ended; a name that matches nothing does nothing.
bool KillProcessesNamed(const std::string& name);

}  // namespace tavro::win32::sys
