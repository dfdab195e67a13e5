/*
 * Works out when a timer's next tick is due and whether this tick counts.
 */
#include "app/ticks.h"

namespace tavro {

TickTiming TimeTick(std::int64_t periodMs, std::int64_t nowMs, std::int64_t lastSecond, bool starting) {
    TickTiming t;
    t.second = nowMs / 1000;
    if (periodMs <= 0) return t;
    const std::int64_t intoSecond = nowMs % 1000;
    if (periodMs % 1000 != 0) {
        t.onTime = true;
        t.nextDelayMs = periodMs;
        return t;
    }
    t.early = t.second == lastSecond;
    t.onTime = intoSecond >= kTickMarginMs / 2 && intoSecond <= kTickMarginMs + kTickDriftMs;
    t.nextDelayMs = periodMs - intoSecond + kTickMarginMs;
    // Example: period 1000 at 800 ms into the second gives 1000-800+30=230, under 500, so the
    // first tick waits 1230 ms instead.
    if (starting && t.nextDelayMs < periodMs / 2) t.nextDelayMs += 1000;
    return t;
}

}  // namespace tavro
