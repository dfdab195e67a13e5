// The power action chosen by the six radio buttons, carried out at the target minute.
#include "scheduler/scheduler.h"

namespace tavro {

void RunPowerAction(Context& ctx) {
    struct Shutdown {
        Ctl button;
        ShutdownMode mode;
    };
    // Read one by one: the first ticked button wins and the later ones are never looked at.
    static constexpr Shutdown kShutdowns[] = {{Ctl::PowerOff, ShutdownMode::PowerOff},
                                              {Ctl::Restart, ShutdownMode::Restart},
                                              {Ctl::LogOff, ShutdownMode::LogOff},
                                              {Ctl::Standby, ShutdownMode::Standby}};
    for (const Shutdown& s : kShutdowns) {
        if (ctx.window.IsTicked(s.button)) {
            ctx.power.Shutdown(s.mode);
            return;
        }
    }
    // "关闭显示器" and "关闭监视器" both turn the display off.
    if (ctx.window.IsTicked(Ctl::DisplayOff) || ctx.window.IsTicked(Ctl::MonitorOff)) ctx.power.DisplayOff();
}

}  // namespace tavro
