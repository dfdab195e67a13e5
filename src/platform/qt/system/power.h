// Power and the display on Linux: systemd-logind on the system bus, and X11 DPMS or the session's screen saver.
// Every D-Bus service is reached on the bus Qt finds through the environment, so that tests put mocks on private
// buses in their place.
#pragma once

#include "core/ports.h"

namespace tavro::qt {

class LinuxPower final : public Power {
public:
    // Through logind, without a password prompt; logind has no "force" of its own: it ends the session's programs
    // whatever they say. Waited for in a nested loop, the window painting and ticking meanwhile; false when logind
    // refuses or does not answer.
    bool Shutdown(ShutdownMode mode) override;
    // Through X11 DPMS where the display has it, else through the session's screen saver.
    bool DisplayOff() override;
};

// The two ways to turn the display off, the first one that answers wins: X11 DPMS forced off (false without X11 or
// DPMS), and SetActive(true) of org.freedesktop.ScreenSaver, else of org.gnome.ScreenSaver, on the session bus
// (false when neither is there).
bool DpmsOff();
bool ScreenSaverOff();

}  // namespace tavro::qt
