// The rule by which both windows' timers tick: just after the whole second, early ticks waiting for the next one.
#include "app/ticks.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(TickTimingTest, WholeSecondsJustAfterTheSecondTurns) {
    constexpr std::int64_t s = 1'765'000'000;  // some second of the wall clock
    // The starting rows pass -1 as lastSecond. In a starting row, a start less than half a period
    // before the aim point skips a second: at +980 that point is 50 ms away, so the delay is 1050.
    const struct {
        const char* what;
        std::int64_t period;
        std::int64_t nowMs;
        std::int64_t lastSecond;
        bool starting;
        bool early;
        bool onTime;
        std::int64_t nextDelay;
    } cases[] = {
        {"a tick on time runs and the next comes a period later", 1000, s * 1000 + 30, s - 1, false, false, true, 1000},
        {"a late tick pulls the next back to the second", 1000, s * 1000 + 500, s - 1, false, false, false, 530},
        {"a tick just before the second turns", 1000, s * 1000 + 980, s - 1, false, false, false, 50},
        {"a tick in the second already handled is early", 1000, s * 1000 + 995, s, false, true, false, 35},
        {"on time from half the margin", 1000, s * 1000 + 15, s - 1, false, false, true, 1015},
        {"not on time before that", 1000, s * 1000 + 14, s - 1, false, false, false, 1016},
        {"on time up to the drift allowed", 1000, s * 1000 + 230, s - 1, false, false, true, 800},
        {"no longer on time after it", 1000, s * 1000 + 231, s - 1, false, false, false, 799},
        {"a timer started late in a second skips to the next one", 1000, s * 1000 + 980, -1, true, false, false, 1050},
        {"half a period away is far enough", 1000, s * 1000 + 530, -1, true, false, false, 500},
        {"less than half is not", 1000, s * 1000 + 531, -1, true, false, false, 1499},
        {"a started timer early in a second waits for the next", 1000, s * 1000 + 100, -1, true, false, true, 930},
        {"two seconds", 2000, s * 1000 + 990, -1, true, false, false, 1040},
        {"another period just repeats", 1500, s * 1000 + 700, s, false, false, true, 1500},
        {"another period is never early", 250, s * 1000 + 700, s, true, false, true, 250},
        {"a stopped timer", 0, s * 1000 + 700, s, false, false, false, 0},
        {"a negative period is a stopped timer", -1000, s * 1000 + 700, -1, true, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every nowMs lies inside second s, so t.second is s throughout. For 1000 ms periods each
        // delay aims 30 ms past a whole second: from s*1000+500 the 530 ms land at (s+1)*1000+30.
        // Offsets 15 to 230 count as on time.
        const TickTiming t = TimeTick(c.period, c.nowMs, c.lastSecond, c.starting);
        EXPECT_EQ(t.second, s);
        EXPECT_EQ(t.early, c.early);
        EXPECT_EQ(t.onTime, c.onTime);
        EXPECT_EQ(t.nextDelayMs, c.nextDelay);
    }
}

}  // namespace
}  // namespace tavro
