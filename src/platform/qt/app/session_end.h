// The end of the session as Linux desktops announce it to programs that keep no session-manager connection of their
// own: SIGTERM (systemd stopping the session's processes), SIGHUP (the terminal or the session going) and SIGINT.
// The signal is turned into a call on the event loop, where the window can go the orderly way.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace tavro::qt {

class SessionEndSignals {
public:
    explicit SessionEndSignals(std::function<void()> ending);
    // Puts the signals' earlier handling back.
    ~SessionEndSignals();
    SessionEndSignals(const SessionEndSignals&) = delete;
    SessionEndSignals& operator=(const SessionEndSignals&) = delete;

private:
    std::function<void()> ending_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tavro::qt
