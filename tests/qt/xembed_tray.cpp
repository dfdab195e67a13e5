/*
 * Gives the test its own system tray: opens a separate X connection, creates a 1x1 window under
 * the root window, claims the _NET_SYSTEM_TRAY_S0 selection with it and broadcasts a MANAGER
 * client message. The destructor destroys the window and closes that connection.
 */
#include "xembed_tray.h"

#include <cstring>

#include "xlib.h"

namespace tavro::qttest {

XEmbedTray::XEmbedTray() {
    const Xlib& x = X();
    // Without libX11 or any of its functions, the tray stays not running and the destructor does
    // nothing.
    if (!x.ok) return;
    Display* display = x.open(nullptr);
    if (!display) return;
    display_ = display;
    const Window root = x.root(display);
    window_ = x.create(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = x.atom(display, "_NET_SYSTEM_TRAY_S0", False);
    x.own(display, selection, window_, CurrentTime);
    // running_ is true only when the server, asked back, names this window as the owner.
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
