// The once-a-second comparison of the stored target with the current minute.
#include "core/handlers.h"
#include "core/text.h"
#include "core/texts.h"

namespace tavro {
namespace {

// Read afresh on every tick: the file is the only channel from Save, and a hand edit applies at the next tick.
std::string ReadTargetKey(Context& ctx, const char* key) {
    return ctx.runtime.ReadIniValue(SettingsFilePath(ctx), texts::kSection, key);
}

}  // namespace

void CheckSchedule(Context& ctx) {
    TimeParts& target = ctx.state.target;
    target.year = ReadTargetKey(ctx, texts::kKeyYear);
    target.month = ReadTargetKey(ctx, texts::kKeyMonth);
    target.day = ReadTargetKey(ctx, texts::kKeyDay);
    target.hour = ReadTargetKey(ctx, texts::kKeyHour);
    target.minute = ReadTargetKey(ctx, texts::kKeyMinute);

    const DateTime now = ctx.runtime.Now();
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
    ctx.window.SetPeriod(Ctl::时钟定时, 0);
}

}  // namespace tavro
