/*
 * Resolves fourteen Xlib functions by name from libX11.so.6 at run time into one Xlib record,
 * built on the first call to X() and shared after that.
 */
#include "xlib.h"

#include <dlfcn.h>

namespace tavro::qttest {
namespace {

template <typename F>
bool Find(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

Xlib Load() {
    Xlib x;
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    // If the library is absent, every pointer stays null and ok stays false.
    if (!lib) return x;
    // Every lookup runs, so that each missing name is left null rather than the rest skipped.
    bool ok = Find(lib, "XOpenDisplay", x.open);
    ok &= Find(lib, "XCloseDisplay", x.close);
    ok &= Find(lib, "XDefaultRootWindow", x.root);
    ok &= Find(lib, "XQueryTree", x.tree);
    ok &= Find(lib, "XFree", x.free);
    ok &= Find(lib, "XInternAtom", x.atom);
    ok &= Find(lib, "XGetWindowProperty", x.property);
    ok &= Find(lib, "XGetWindowAttributes", x.attributes);
    ok &= Find(lib, "XCreateSimpleWindow", x.create);
    ok &= Find(lib, "XDestroyWindow", x.destroy);
    ok &= Find(lib, "XSetSelectionOwner", x.own);
    ok &= Find(lib, "XGetSelectionOwner", x.owner);
    ok &= Find(lib, "XSendEvent", x.send);
    ok &= Find(lib, "XSync", x.sync);
    x.ok = ok;
    return x;
}

}  // namespace

const Xlib& X() {
    // A function-local static is initialised once, thread-safely since C++11, so later calls
    // return the same record.
    static const Xlib x = Load();
    return x;
}

}  // namespace tavro::qttest
