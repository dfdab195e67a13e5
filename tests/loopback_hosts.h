// The window tests' hosts for a settings file that names none, handed to every window under test in place of the
// program's public ones: the window, a first start included, asks only the loopback. The settings file the program
// writes is the same either way.
#pragma once

#include "core/ports.h"

namespace tavro::test {

inline constexpr DefaultHosts kLoopbackHosts{"127.0.0.1", "127.0.0.1"};

}  // namespace tavro::test
