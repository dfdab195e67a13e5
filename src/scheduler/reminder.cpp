// The advance reminder: the difference computed at Save, the balloon shown every second once it runs, and the
// notice about the reminder options.
#include "scheduler/reminder.h"

#include <cmath>

#include "core/text.h"
#include "core/texts.h"
#include "scheduler/scheduler.h"

namespace tavro {

std::int32_t StoredReminderDifference(double difference) {
    const double truncated = std::trunc(difference);
    // 2^63 is exact as a double; anything at or beyond it (or NaN) has no 64-bit value.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(truncated >= -kTwoTo63 && truncated < kTwoTo63)) return 0;
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(truncated)));
    // Two's complement reading of the low 32 bits, without relying on an implementation-defined narrowing.
    return low <= 0x7FFFFFFFu ? static_cast<std::int32_t>(low)
                              : static_cast<std::int32_t>(static_cast<std::int64_t>(low) - 0x100000000LL);
}

void ComputeReminderDifference(Context& ctx) {
    // The target being saved, straight from the boxes, against the time of this Save: the last schedule tick's
    // copies would be the previous Save's target, or empty before the first tick.
    std::string target = ctx.window.GetText(Ctl::TargetYear);
    target += ctx.window.GetText(Ctl::TargetMonth);
    target += ctx.window.GetText(Ctl::TargetDay);
    target += ctx.window.GetText(Ctl::TargetHour);
    target += ctx.window.GetText(Ctl::TargetMinute);
    ctx.state.targetDigits = target;

    const DateTime now = ctx.clock.Now();
    ctx.state.currentDigits =
        ToText(YearOf(now)) + ToText(MonthOf(now)) + ToText(DayOf(now)) + ToText(HourOf(now)) + ToText(MinuteOf(now));

    const double difference = ToNumber(ctx.state.targetDigits) - ToNumber(ctx.state.currentDigits);
    ctx.state.reminderDifference = StoredReminderDifference(difference);
}

void ShowReminderBalloon(Context& ctx) {
    Window& w = ctx.window;
    const std::string computerCaption = w.GetText(Ctl::ComputerNameCaption);
    const std::string computer = w.GetText(Ctl::ComputerName);
    const std::string processorCaption = w.GetText(Ctl::ProcessorCaption);
    const std::string processor = w.GetText(Ctl::ProcessorName);
    const std::string memoryCaption = w.GetText(Ctl::MemoryCaption);
    const std::string memory = w.GetText(Ctl::MemorySize);
    const std::string ipCaption = w.GetText(Ctl::IpCaption);
    const std::string ip = w.GetText(Ctl::IpAddress);
    const std::string latencyCaption = w.GetText(Ctl::LatencyCaption);
    const std::string latency = w.GetText(Ctl::Latency);

    const TimeParts& t = ctx.state.target;
    const std::string text = computerCaption + " " + computer + "\r\n" + processorCaption + processor + "\r\n" +
                             memoryCaption + memory + "\r\n" + ipCaption + ip + "\r\n" + latencyCaption + latency +
                             texts::kBalloonActionTime + t.year + "年" + t.month + "月" + t.day + "日" + t.hour + "时" +
                             t.minute + "分";
    w.ShowTrayBalloon(texts::kBalloonTitle, text);
}

void ShowAdvancedNotice(Context& ctx) {
    ctx.window.ShowMessage(texts::kAdvancedNotice, texts::kTitleHint);
}

}  // namespace tavro
