// The tray icon's balloons on Linux: desktop notifications (org.freedesktop.Notifications on the session bus).
#pragma once

#include <string>

namespace tavro::qt {

// An information balloon for a few seconds, replacing the one before, as the tray icon's balloons do. True when
// the session bus is there to take it; neither call it makes is waited for.
bool NotifyBalloon(const std::string& title, const std::string& text);

}  // namespace tavro::qt
