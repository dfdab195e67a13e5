// The live clock on the bottom line.
#include "ui/clock.h"

#include "core/text.h"
#include "ui/facts.h"

namespace tavro {

void ClockTick(Context& ctx) {
    UpdateWeekdayName(ctx);
    ShowLatency(ctx);
    // The colour is left alone: it tells the outcome of the last network time synchronisation.
    ctx.window.SetText(Ctl::ClockLine, ToText(ctx.clock.Now()) + "  " + ctx.state.weekdayName);
    ShowProcessorLoad(ctx);
}

void UpdateWeekdayName(Context& ctx) {
    static constexpr const char* kNames[] = {"星期天", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    const int weekday = WeekdayOf(ctx.clock.Now());
    if (weekday >= 1 && weekday <= 7) ctx.state.weekdayName = kNames[weekday - 1];
}

}  // namespace tavro
