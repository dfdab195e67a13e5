// One timer per settings file: a user who starts the program from the menu while the copy that the desktop started
// at log-on runs gets the running window back, not a second timer that would run the same job twice at the target
// minute. Copies with other settings files (another folder, another $XDG_CONFIG_HOME) run side by side.
//
// In the user's runtime folder, named after the settings file: a lock (flock) that the running copy holds until it
// ends, which the system lets go of however the copy ends, and a datagram socket of that copy's. A later start that
// finds the lock held sends "show" to the socket and ends.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

#include "platform/posix/fd.h"

namespace tavro::qt {

class RunningCopy {
public:
    enum class Start {
        First,        // this process runs the timer for the settings file
        AnotherRuns,  // another copy does and has been asked to show its window: this process ends
    };

    RunningCopy() = default;
    // Gives the settings file up for the next start.
    ~RunningCopy();
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // Claims the settings file at `settingsPath` for this process; `showRequested` then runs, on the event loop, for
    // each later start. While another copy holds it, asks that copy to show its window, waiting a while at most for
    // it to take the request (it may be starting). First also where the system gives no way to tell (no runtime
    // folder, no lock): one copy too many beats none.
    Start Claim(const std::string& settingsPath, std::function<void()> showRequested);

private:
    void Received();

    posix::Fd lock_;
    posix::Fd socket_;
    std::string socketPath_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> showRequested_;
};

}  // namespace tavro::qt
