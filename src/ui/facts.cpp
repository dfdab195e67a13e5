// The computer information panel.
#include "ui/facts.h"

#include "core/text.h"
#include "core/texts.h"

namespace tavro {

void FillComputerInfo(Context& ctx) {
    // Started once; nothing stops it for the rest of the program's life.
    ctx.window.SetPeriod(Ctl::ClockTimer, 1000);
    ctx.window.SetText(Ctl::ComputerName, ctx.facts.ComputerName());
    ctx.window.SetText(Ctl::ProcessorName, ctx.facts.ProcessorName());
    ctx.window.SetText(Ctl::MemorySize, ToText(ctx.facts.MemorySizeMB()) + "MB");
    ctx.window.SetText(Ctl::IpAddress, ctx.facts.LocalIpAddress());
}

void ShowLatency(Context& ctx) {
    // Read once: an idle program should not open its settings file every second for a value that hardly ever
    // changes. An edit of it takes effect at the next start.
    if (ctx.state.echoHost.empty()) ctx.state.echoHost = ctx.settings.ValueOr(texts::kKeyEchoHost, ctx.hosts.echo);
    ctx.window.SetText(Ctl::Latency, " " + ToText(ctx.network.EchoMs(ctx.state.echoHost)) + " 毫秒");
}

void ShowProcessorLoad(Context& ctx) {
    ctx.window.SetProperty(Ctl::CpuLoadBar, Prop::Position, ctx.facts.CpuUsage());
}

}  // namespace tavro
