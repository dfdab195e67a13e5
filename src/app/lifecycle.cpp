// The program's life from the window's side: start-up, hiding to the tray, the tray menu, showing again, exit and
// release.
#include "app/lifecycle.h"

#include "app/save_restore.h"
#include "ui/facts.h"

namespace tavro {

void InitMainWindow(Context& ctx) {
    FillComputerInfo(ctx);
    // A write killed half-way in an earlier run left its temporary file beside the settings; the settings themselves
    // are whole either way.
    ctx.settings.RemoveInterruptedWrites();
    RestoreSettings(ctx);
}

bool HandleCloseRequest(Context& ctx) {
    if (ctx.window.IsTicked(Ctl::MinimiseToTray)) {
        // Not closed: the timers and the schedule keep running. Hidden behind the tray icon where there is one;
        // without it a hidden window could never be brought back, so it goes to the taskbar instead.
        if (ctx.window.TrayIconShown()) {
            ctx.window.SetVisible(Ctl::MainWindow, false);
        } else {
            ctx.window.Minimise();
        }
        return false;
    }
    return true;
}

void ShowTrayMenu(Context& ctx) {
    ctx.window.PopupTrayMenu();
}

void ShowMainWindow(Context& ctx) {
    ctx.window.SetVisible(Ctl::MainWindow, true);
}

void ExitProgram(Context& ctx) {
    // No close request is raised, so this ends the program also while "最小化到托盘" is ticked.
    ctx.window.Destroy();
}

void ReleaseState(ScheduleState& state) {
    state.target = TimeParts{};
    state.current = TimeParts{};
    std::string().swap(state.targetDigits);
    std::string().swap(state.currentDigits);
    std::string().swap(state.weekdayName);
    std::string().swap(state.echoHost);
}

}  // namespace tavro
