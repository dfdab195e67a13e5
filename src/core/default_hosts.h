// The hosts the program asks when the settings file names none: the time page's and the echo's.
#pragma once

namespace tavro {

// Defined alone in default_hosts.cpp, so that a test build can link its own in their place: the window tests keep
// every background worker of the program on the loopback from its very first tick, first starts included, while
// the settings file the program writes stays the one it writes for a user.
const char* DefaultTimeHost();
const char* DefaultPingHost();

}  // namespace tavro
