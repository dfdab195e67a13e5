// The computer's clock on Linux: read in the time zone read once (LocalClock), set through systemd-timedated with the
// desktop's password prompt.
#pragma once

#include "core/ports.h"
#include "platform/qt/system/local_time.h"

namespace tavro::qt {

class TimedatedClock final : public Clock {
public:
    DateTime Now() override;
    std::int64_t MonotonicMs() override { return SteadyClockMs(); }
    // Asks systemd-timedated on the system bus to set the clock, as a change relative to the clock when the call
    // goes, with the desktop's password prompt allowed. Waits for the answer in a nested loop, the window painting
    // and ticking meanwhile and taking no input; false when it refuses (a cancelled prompt, a wrong password,
    // automatic time synchronisation) or does not answer.
    bool Set(const DateTime& t) override;

private:
    LocalClock local_;  // read every second by the clock line and the schedule check
};

}  // namespace tavro::qt
