// What differs between the Qt 6 and the Qt 5.15 builds of the Linux program, in one place: the rest of the source is
// the same for both.
#pragma once

#include <QGuiApplication>
#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <dlfcn.h>
#endif

namespace tavro::qt {

// The program's connection to the X server (an Xlib Display*), or null off X11.
// Qt 6 hands out its own connection. Qt 5 does so only through its private platform headers, which tie a build to
// one exact Qt release; the Qt 5 build opens a connection of its own to the same display instead, once, and keeps it
// for the run. Everything asked of it (DPMS, XTest input) acts on the server, whichever connection asks.
inline void* X11Display() {
    if (QGuiApplication::platformName() != "xcb") return nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
#else
    static void* const display = []() -> void* {
        void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!xlib) return nullptr;
        using Open = void* (*)(const char*);
        auto open = reinterpret_cast<Open>(dlsym(xlib, "XOpenDisplay"));
        // Null: the display Qt opened too, $DISPLAY.
        return open ? open(nullptr) : nullptr;
    }();
    return display;
#endif
}

}  // namespace tavro::qt
