// When the window's timers tick: a timer whose period is whole seconds ticks just after the second turns, so that a
// clock shown every second never skips or repeats one, and a tick that comes early, still in the second already
// handled, runs nothing. Both windows keep their timers by this rule; only the arming is their own.
#pragma once

#include <cstdint>

namespace tavro {

// Ticks come this long after the whole second, so that a clock read in the tick is surely in the new second even
// where the system clock advances in steps of about 16 ms.
constexpr std::int64_t kTickMarginMs = 30;
// How late after the whole second a tick may come and still count as on time.
constexpr std::int64_t kTickDriftMs = 200;

struct TickTiming {
    std::int64_t second = 0;       // the second `nowMs` falls in
    bool early = false;            // in the second already handled: the tick runs nothing and waits for the next one
    bool onTime = false;           // just after the whole second, or a period of another length: a repeating timer may
                                   // run on at its period as it is
    std::int64_t nextDelayMs = 0;  // from `nowMs` to the next tick; 0 for a stopped timer (a period of 0 or less)
};

// Where a timer of `periodMs` stands at `nowMs` (milliseconds of the wall clock, from any whole second), the second
// of its last handled tick being `lastSecond` (-1: none yet). `starting`: the timer is being set now, and its first
// tick comes about one period later, never within a few milliseconds.
TickTiming TimeTick(std::int64_t periodMs, std::int64_t nowMs, std::int64_t lastSecond, bool starting);

}  // namespace tavro
