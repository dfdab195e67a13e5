// Winsock, started once for the whole run and never stopped: the echo runs every second and the page fetch on
// demand, and neither should pay for starting it again.
#pragma once

namespace tavro::win32::sys {

// True once Winsock is up; every call after the first is a look at a flag.
bool EnsureWinsock();

}  // namespace tavro::win32::sys
