// The power action chosen by the six radio buttons, carried out at the target minute.
#include "scheduler/scheduler.h"

namespace tavro {

void RunPowerAction(Context& ctx) {
    struct Shutdown {
        Ctl button;
        ShutdownMode mode;
    };
    // Read one by one: the first ticked button wins and the later ones are never looked at.
    static constexpr Shutdown kShutdowns[] = {{Ctl::单选框关机, ShutdownMode::PowerOff},
                                              {Ctl::单选框重启, ShutdownMode::Restart},
                                              {Ctl::单选框注销, ShutdownMode::LogOff},
                                              {Ctl::单选框待机, ShutdownMode::Standby}};
    for (const Shutdown& s : kShutdowns) {
        if (ctx.window.IsTicked(s.button)) {
            ctx.system.ShutdownSystem(s.mode, true);
            return;
        }
    }
    if (ctx.window.IsTicked(Ctl::单选框显示)) {
        ctx.system.DisplayOff();
        return;
    }
    if (ctx.window.IsTicked(Ctl::单选框监视)) {
        ctx.system.MonitorOff();
    }
}

}  // namespace tavro
