// The live clock on the bottom line and the computer information panel.
#include "ui/clock.h"

#include "core/default_hosts.h"
#include "core/text.h"
#include "core/texts.h"

namespace tavro {

namespace {
constexpr int kPingTimeoutMs = 2000;
}

void FillComputerInfo(Context& ctx) {
    // Started once; nothing stops it for the rest of the program's life.
    ctx.window.SetPeriod(Ctl::ClockTimer, 1000);
    ctx.window.SetText(Ctl::ComputerName, ctx.system.ComputerName());
    ctx.window.SetText(Ctl::ProcessorName, ctx.system.ProcessorName());
    ctx.window.SetText(Ctl::MemorySize, ToText(ctx.system.MemorySizeMB()) + "MB");
    ctx.window.SetText(Ctl::IpAddress, ctx.system.LocalIpAddress());
}

void ClockTick(Context& ctx) {
    UpdateWeekdayName(ctx);
    // Read once: an idle program should not open its settings file every second for a value that hardly ever
    // changes. An edit of it takes effect at the next start.
    if (ctx.state.pingHost.empty()) ctx.state.pingHost = ctx.settings.ValueOr(texts::kKeyPingHost, DefaultPingHost());
    ctx.window.SetText(Ctl::Latency, " " + ToText(ctx.system.Ping(ctx.state.pingHost, kPingTimeoutMs)) + " 毫秒");
    // The colour is left alone: it tells the outcome of the last network time synchronisation.
    ctx.window.SetText(Ctl::ClockLine, ToText(ctx.runtime.Now()) + "  " + ctx.state.weekdayName);
    ctx.window.SetProperty(Ctl::CpuLoadBar, Prop::Position, ctx.system.CpuUsage());
}

void UpdateWeekdayName(Context& ctx) {
    static constexpr const char* kNames[] = {"星期天", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    const int weekday = WeekdayOf(ctx.runtime.Now());
    if (weekday >= 1 && weekday <= 7) ctx.state.weekdayName = kNames[weekday - 1];
}

}  // namespace tavro
