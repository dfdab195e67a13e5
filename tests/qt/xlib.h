// The tests' own reach into the X server: Xlib's types from its header, its functions from libX11 at run time (as
// the harness's XTest is), so that the test program links no X library of its own beside Qt's.
// Include it after Qt's headers: Xlib's macros (Bool, None, ...) would otherwise reach them.
#pragma once

#include <X11/Xlib.h>

namespace tavro::qttest {

struct Xlib {
    decltype(&XOpenDisplay) open = nullptr;
    decltype(&XCloseDisplay) close = nullptr;
    decltype(&XDefaultRootWindow) root = nullptr;
    decltype(&XQueryTree) tree = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XInternAtom) atom = nullptr;
    decltype(&XGetWindowProperty) property = nullptr;
    decltype(&XGetWindowAttributes) attributes = nullptr;
    decltype(&XCreateSimpleWindow) create = nullptr;
    decltype(&XDestroyWindow) destroy = nullptr;
    decltype(&XSetSelectionOwner) own = nullptr;
    decltype(&XGetSelectionOwner) owner = nullptr;
    decltype(&XSendEvent) send = nullptr;
    decltype(&XSync) sync = nullptr;
    bool ok = false;  // every function found
};

// Loaded once, on first use.
const Xlib& X();

}  // namespace tavro::qttest
