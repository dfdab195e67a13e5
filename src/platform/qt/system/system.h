// The System port on Linux: logind for the power actions, X11 DPMS or the session's screen saver for the display,
// /proc for processes and facts, the ICMP echo socket, the shared HTTP client, and the desktop's notification
// service for balloons. Every D-Bus service is reached on the bus Qt finds through the environment, so that tests
// put mocks on private buses in their place.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/ports.h"

namespace tavro::qt {

struct LinuxSystemOptions {
    // Where the computer facts are read: /proc, or a test's fixture folder shaped like it.
    std::string procRoot = "/proc";
    // Try X11 DPMS before the session's screen saver; a test turns it off to reach the screen saver on a display
    // that has DPMS.
    bool useDpms = true;
};

std::unique_ptr<System> MakeLinuxSystem(const LinuxSystemOptions& options = {});

// Shut down, restart, log off (the session's Terminate) or standby through systemd-logind on the system bus, without a
// password prompt. The answer is waited for in a nested loop on the window's thread, which goes on meanwhile; false
// when logind refuses or does not answer, or the window went first.
bool ShutdownWithLogind(ShutdownMode mode);

// The display off through the first of: X11 DPMS forced off, org.freedesktop.ScreenSaver, org.gnome.ScreenSaver
// (SetActive(true) on the session bus), whose answers are waited for in a nested loop. False when none of them is
// there, or the window went first.
bool TurnDisplayOff(bool useDpms);

// A balloon as a desktop notification (org.freedesktop.Notifications); each replaces the one before, as the tray
// icon's balloons do.
bool NotifyBalloon(const std::string& title, const std::string& text, int icon, int timeoutSeconds);

}  // namespace tavro::qt
