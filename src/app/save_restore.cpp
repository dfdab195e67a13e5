// Moving the settings between the window, the settings file and the session's autostart: at Save, at "默认" and at
// start-up.
#include "app/save_restore.h"

#include <vector>

#include "core/text.h"
#include "core/texts.h"
#include "nettime/nettime.h"
#include "scheduler/scheduler.h"

namespace tavro {
namespace {

struct BoxKey {
    Ctl box;
    const char* key;
};

// The target boxes, in the order their keys are written and restored.
constexpr BoxKey kTargetBoxes[] = {
    {Ctl::TargetYear, texts::kKeyYear}, {Ctl::TargetMonth, texts::kKeyMonth},   {Ctl::TargetDay, texts::kKeyDay},
    {Ctl::TargetHour, texts::kKeyHour}, {Ctl::TargetMinute, texts::kKeyMinute},
};

// The four option check boxes, then the six action radio buttons, in the order Save writes them.
constexpr BoxKey kSwitches[] = {
    {Ctl::MinimiseToTray, texts::kKeyMinimiseToTray},
    {Ctl::SyncTime, texts::kKeySyncTime},
    {Ctl::Reminder, texts::kKeyReminder},
    {Ctl::StartWithSession, texts::kKeyAutostart},
    {Ctl::PowerOff, texts::kKeyShutdown},
    {Ctl::Restart, texts::kKeyRestart},
    {Ctl::LogOff, texts::kKeyLogOff},
    {Ctl::Standby, texts::kKeyStandby},
    {Ctl::DisplayOff, texts::kKeyDisplayOff},
    {Ctl::MonitorOff, texts::kKeyMonitorOff},
};
constexpr std::size_t kOptionSwitchCount = 4;

// The five target texts of one moment, without leading zeros: the form the schedule check can match.
TimeParts PartsOf(const DateTime& t) {
    return TimeParts{ToText(YearOf(t)), ToText(MonthOf(t)), ToText(DayOf(t)), ToText(HourOf(t)), ToText(MinuteOf(t))};
}

void ShowTargetInBoxes(Context& ctx, const TimeParts& p) {
    ctx.window.SetText(Ctl::TargetYear, p.year);
    ctx.window.SetText(Ctl::TargetMonth, p.month);
    ctx.window.SetText(Ctl::TargetDay, p.day);
    ctx.window.SetText(Ctl::TargetHour, p.hour);
    ctx.window.SetText(Ctl::TargetMinute, p.minute);
}

}  // namespace

// Each write below is one replacement of the file: a reader, or a start after the process was killed, sees all of
// its entries or none.
void SaveSettings(Context& ctx) {
    // Armed before anything is written: a tick during the confirmation below already sees the new target.
    ctx.window.SetPeriod(Ctl::ScheduleTimer, 1000);

    if (ctx.window.IsTicked(Ctl::Reminder)) ComputeReminderDifference(ctx);
    // Tested on every Save, also when the difference was left by an earlier one.
    if (ctx.state.reminderDifference == 2) ctx.window.SetPeriod(Ctl::ReminderTimer, 1000);

    std::vector<IniEntry> target;
    for (const BoxKey& b : kTargetBoxes) target.push_back({b.key, ctx.window.GetText(b.box)});
    // Only the target's write decides whether the user hears that the settings took effect.
    if (ctx.settings.Write(target)) {
        ctx.window.ShowMessage(texts::kSaved, texts::kTitleHint);
    }

    ctx.settings.Write({{texts::kKeyPath, ctx.window.GetText(Ctl::TaskPath)}});
    // Each switch as it stands now, after the confirmation: the user may have changed one meanwhile.
    std::vector<IniEntry> switches;
    for (const BoxKey& s : kSwitches) switches.push_back({s.key, ctx.window.IsTicked(s.box) ? "1" : "0"});
    ctx.settings.Write(switches);

    if (ctx.window.IsTicked(Ctl::SyncTime)) SyncNetworkTime(ctx);

    ctx.autostart.Set(ctx.window.IsTicked(Ctl::StartWithSession));
}

void FillTargetWithNow(Context& ctx) {
    // One moment for all five boxes, so a minute turning over cannot mix two of them.
    ctx.state.resetTime = ctx.clock.Now();
    ShowTargetInBoxes(ctx, PartsOf(ctx.state.resetTime));
}

void WriteDefaultSettings(Context& ctx) {
    ctx.state.resetTime = ctx.clock.Now();
    const TimeParts p = PartsOf(ctx.state.resetTime);
    ctx.settings.Write({{texts::kKeyYear, p.year},
                        {texts::kKeyMonth, p.month},
                        {texts::kKeyDay, p.day},
                        {texts::kKeyHour, p.hour},
                        {texts::kKeyMinute, p.minute}});
    ShowTargetInBoxes(ctx, p);
}

void RestoreSettings(Context& ctx) {
    if (!ctx.settings.Exists()) WriteDefaultSettings(ctx);

    // One reading for everything start-up restores.
    std::vector<std::string> keys;
    for (const BoxKey& b : kTargetBoxes) keys.push_back(b.key);
    keys.push_back(texts::kKeyPath);
    for (std::size_t i = 0; i < kOptionSwitchCount; ++i) keys.push_back(kSwitches[i].key);
    const std::vector<std::string> values = ctx.settings.Read(keys);

    std::size_t next = 0;
    for (const BoxKey& b : kTargetBoxes) ctx.window.SetText(b.box, values[next++]);
    ctx.window.SetText(Ctl::TaskPath, values[next++]);
    // Only ticks: a box whose key is not 1 keeps the layout's unticked state. The action radio buttons are not
    // restored, so a fresh start never carries out an action the user has not chosen in this run.
    for (std::size_t i = 0; i < kOptionSwitchCount; ++i) {
        if (ToInteger(values[next++]) == 1) ctx.window.SetTicked(kSwitches[i].box, true);
    }
}

}  // namespace tavro
