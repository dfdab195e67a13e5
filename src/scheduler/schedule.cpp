// The once-a-second comparison of the stored target with the current minute.
#include "core/text.h"
#include "core/texts.h"
#include "scheduler/scheduler.h"

namespace tavro {

void CheckSchedule(Context& ctx) {
    // Read afresh on every tick, in one reading: the file is the only channel from Save, and a hand edit applies at
    // the next tick.
    const std::vector<std::string> stored =
        ctx.settings.Read({texts::kKeyYear, texts::kKeyMonth, texts::kKeyDay, texts::kKeyHour, texts::kKeyMinute});
    ctx.state.target = TimeParts{stored[0], stored[1], stored[2], stored[3], stored[4]};
    const TimeParts& target = ctx.state.target;

    const DateTime now = ctx.clock.Now();
    TimeParts& current = ctx.state.current;
    current.year = ToText(YearOf(now));
    current.month = ToText(MonthOf(now));
    current.day = ToText(DayOf(now));
    current.hour = ToText(HourOf(now));
    current.minute = ToText(MinuteOf(now));

    // Texts, not numbers: "05" never equals "5", and an empty part never matches.
    if (target.year != current.year || target.month != current.month || target.hour != current.hour ||
        target.day != current.day || target.minute != current.minute) {
        return;
    }
    RunPowerAction(ctx);
    RunScheduledTask(ctx);
    // One arming fires once, however many ticks the target minute still has.
    ctx.window.SetPeriod(Ctl::ScheduleTimer, 0);
}

}  // namespace tavro
