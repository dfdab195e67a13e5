// The window tests' hosts for a settings file that names none: linked in place of the program's own
// (core/default_hosts.cpp), so that every window under test, a first start included, asks only the loopback. The
// settings file the program writes is the same either way.
#include "core/default_hosts.h"

namespace tavro {

const char* DefaultTimeHost() {
    return "127.0.0.1";
}
const char* DefaultPingHost() {
    return "127.0.0.1";
}

}  // namespace tavro
