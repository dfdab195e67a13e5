// Xlib's types only; its functions come from libX11 at run time, as the harness's XTest does.
#include "xembed_tray.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>

namespace tavro::qttest {
namespace {

struct Xlib {
    decltype(&XOpenDisplay) open = nullptr;
    decltype(&XCloseDisplay) close = nullptr;
    decltype(&XDefaultRootWindow) root = nullptr;
    decltype(&XCreateSimpleWindow) create = nullptr;
    decltype(&XDestroyWindow) destroy = nullptr;
    decltype(&XInternAtom) atom = nullptr;
    decltype(&XSetSelectionOwner) own = nullptr;
    decltype(&XGetSelectionOwner) owner = nullptr;
    decltype(&XSendEvent) send = nullptr;
    decltype(&XSync) sync = nullptr;
    bool ok = false;
    Xlib() {
        void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        open = reinterpret_cast<decltype(open)>(dlsym(lib, "XOpenDisplay"));
        close = reinterpret_cast<decltype(close)>(dlsym(lib, "XCloseDisplay"));
        root = reinterpret_cast<decltype(root)>(dlsym(lib, "XDefaultRootWindow"));
        create = reinterpret_cast<decltype(create)>(dlsym(lib, "XCreateSimpleWindow"));
        destroy = reinterpret_cast<decltype(destroy)>(dlsym(lib, "XDestroyWindow"));
        atom = reinterpret_cast<decltype(atom)>(dlsym(lib, "XInternAtom"));
        own = reinterpret_cast<decltype(own)>(dlsym(lib, "XSetSelectionOwner"));
        owner = reinterpret_cast<decltype(owner)>(dlsym(lib, "XGetSelectionOwner"));
        send = reinterpret_cast<decltype(send)>(dlsym(lib, "XSendEvent"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(lib, "XSync"));
        ok = open && close && root && create && destroy && atom && own && owner && send && sync;
    }
};

const Xlib& X() {
    static const Xlib x;
    return x;
}

}  // namespace

XEmbedTray::XEmbedTray() {
    const Xlib& x = X();
    if (!x.ok) return;
    Display* display = x.open(nullptr);
    if (!display) return;
    display_ = display;
    const Window root = x.root(display);
    window_ = x.create(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = x.atom(display, "_NET_SYSTEM_TRAY_S0", False);
    x.own(display, selection, window_, CurrentTime);
    running_ = x.owner(display, selection) == window_;
    // The announcement the tray's clients wait for: MANAGER on the root window.
    XEvent manager;
    std::memset(&manager, 0, sizeof manager);
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = x.atom(display, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = static_cast<long>(selection);
    manager.xclient.data.l[2] = static_cast<long>(window_);
    x.send(display, root, False, StructureNotifyMask, &manager);
    x.sync(display, False);
}

XEmbedTray::~XEmbedTray() {
    if (!display_) return;
    Display* display = static_cast<Display*>(display_);
    if (window_) X().destroy(display, window_);
    X().sync(display, False);
    X().close(display);
}

}  // namespace tavro::qttest
