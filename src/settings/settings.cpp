// Moving the settings between the window, the settings file and the registry: at Save, at "默认" and at start-up.
#include "settings/settings.h"

#include "core/handlers.h"
#include "core/text.h"
#include "core/texts.h"

namespace tavro {
namespace {

struct BoxKey {
    Ctl box;
    const char* key;
};

// The target boxes and the path box, in the order their keys are written and restored.
constexpr BoxKey kTargetBoxes[] = {
    {Ctl::编辑框年, texts::kKeyYear}, {Ctl::编辑框月, texts::kKeyMonth},  {Ctl::编辑框日, texts::kKeyDay},
    {Ctl::编辑框时, texts::kKeyHour}, {Ctl::编辑框分, texts::kKeyMinute},
};

// The four option check boxes, then the six action radio buttons, in the order Save writes them.
constexpr BoxKey kOptionSwitches[] = {
    {Ctl::选择框5, texts::kKeyMinimiseToTray},
    {Ctl::选择框8, texts::kKeySyncTime},
    {Ctl::选择框7, texts::kKeyReminder},
    {Ctl::选择框4, texts::kKeyAutostart},
};
constexpr BoxKey kActionSwitches[] = {
    {Ctl::单选框关机, texts::kKeyShutdown},   {Ctl::单选框重启, texts::kKeyRestart},
    {Ctl::单选框注销, texts::kKeyLogOff},     {Ctl::单选框待机, texts::kKeyStandby},
    {Ctl::单选框显示, texts::kKeyDisplayOff}, {Ctl::单选框监视, texts::kKeyMonitorOff},
};

// Every access forms the path afresh, so a changed program directory is never missed.
bool WriteKey(Context& ctx, const char* key, const std::string& value) {
    return ctx.runtime.WriteIniValue(SettingsFilePath(ctx), texts::kSection, key, value);
}

std::string ReadKey(Context& ctx, const std::string& key) {
    return ctx.runtime.ReadIniValue(SettingsFilePath(ctx), texts::kSection, key);
}

// The five target texts of one moment, without leading zeros: the form the schedule check can match.
TimeParts PartsOf(const DateTime& t) {
    return TimeParts{ToText(YearOf(t)), ToText(MonthOf(t)), ToText(DayOf(t)), ToText(HourOf(t)), ToText(MinuteOf(t))};
}

void ShowTargetInBoxes(Context& ctx, const TimeParts& p) {
    ctx.window.SetText(Ctl::编辑框年, p.year);
    ctx.window.SetText(Ctl::编辑框月, p.month);
    ctx.window.SetText(Ctl::编辑框日, p.day);
    ctx.window.SetText(Ctl::编辑框时, p.hour);
    ctx.window.SetText(Ctl::编辑框分, p.minute);
}

void WriteSwitch(Context& ctx, const BoxKey& s) {
    WriteKey(ctx, s.key, ctx.window.IsTicked(s.box) ? "1" : "0");
}

}  // namespace

std::string SettingsFilePath(Context& ctx) {
    return ctx.runtime.ProgramDirectory() + "\\" + texts::kSettingsFileName;
}

std::string SettingOrDefault(Context& ctx, const std::string& key, const std::string& fallback) {
    std::string value = ReadKey(ctx, key);
    return value.empty() ? fallback : value;
}

void SaveSettings(Context& ctx) {
    // Armed before anything is written: a tick during the confirmation below already sees the new target.
    ctx.window.SetPeriod(Ctl::时钟定时, 1000);

    if (ctx.window.IsTicked(Ctl::选择框7)) ComputeReminderDifference(ctx);
    // Tested on every Save, also when the difference was left by an earlier one.
    if (ctx.state.reminderDifference == 2) ctx.window.SetPeriod(Ctl::时钟提示, 1000);

    bool minuteWritten = false;
    for (const BoxKey& b : kTargetBoxes) {
        const bool written = WriteKey(ctx, b.key, ctx.window.GetText(b.box));
        if (b.box == Ctl::编辑框分) minuteWritten = written;
    }
    // Only the minute's write decides whether the user hears that the settings took effect.
    if (minuteWritten) ctx.runtime.ShowMessage(texts::kSaved, kMessageInformation, texts::kTitleHint);

    WriteKey(ctx, texts::kKeyPath, ctx.window.GetText(Ctl::编辑框1));
    for (const BoxKey& s : kOptionSwitches) WriteSwitch(ctx, s);
    for (const BoxKey& s : kActionSwitches) WriteSwitch(ctx, s);

    if (ctx.window.IsTicked(Ctl::选择框8)) SyncNetworkTime(ctx);

    if (ctx.window.IsTicked(Ctl::选择框4)) {
        // Quoted, so that a program directory with blanks starts this program and not a prefix of its path.
        const std::string command = "\"" + ctx.runtime.ProgramDirectory() + "\\" + texts::kProgramFileName + "\"";
        ctx.runtime.WriteRegistryValue(kHkeyLocalMachine, texts::kAutostartPath, command);
    } else {
        ctx.runtime.DeleteRegistryValue(kHkeyLocalMachine, texts::kAutostartPath);
    }
}

void FillTargetWithNow(Context& ctx) {
    // One moment for all five boxes, so a minute turning over cannot mix two of them.
    ctx.state.resetTime = ctx.runtime.Now();
    ShowTargetInBoxes(ctx, PartsOf(ctx.state.resetTime));
}

void WriteDefaultSettings(Context& ctx) {
    ctx.state.resetTime = ctx.runtime.Now();
    const TimeParts p = PartsOf(ctx.state.resetTime);
    WriteKey(ctx, texts::kKeyYear, p.year);
    WriteKey(ctx, texts::kKeyMonth, p.month);
    WriteKey(ctx, texts::kKeyDay, p.day);
    WriteKey(ctx, texts::kKeyHour, p.hour);
    WriteKey(ctx, texts::kKeyMinute, p.minute);
    ShowTargetInBoxes(ctx, p);
}

void InitMainWindow(Context& ctx) {
    FillComputerInfo(ctx);
    RestoreSettings(ctx);
}

void RestoreSettings(Context& ctx) {
    if (!ctx.runtime.FileExists(SettingsFilePath(ctx))) WriteDefaultSettings(ctx);

    for (const BoxKey& b : kTargetBoxes) ctx.window.SetText(b.box, ReadKey(ctx, b.key));
    ctx.window.SetText(Ctl::编辑框1, ReadKey(ctx, texts::kKeyPath));

    // Only ticks: a box whose key is not 1 keeps the layout's unticked state. The action radio buttons are not
    // restored, so a fresh start never carries out an action the user has not chosen in this run.
    for (const BoxKey& s : kOptionSwitches) {
        if (ToInteger(ReadKey(ctx, s.key)) == 1) ctx.window.SetTicked(s.box, true);
    }
}

}  // namespace tavro
