// The program's life from the window's side: start-up, hiding to the tray, the tray menu, showing again, exit and
// release.
#pragma once

#include "core/ports.h"

namespace tavro {

// The main window's created event: the computer facts, then the saved settings.
void InitMainWindow(Context& ctx);

// False refuses the close.
bool HandleCloseRequest(Context& ctx);
void ShowTrayMenu(Context& ctx);
void ShowMainWindow(Context& ctx);  // "选项"
void ExitProgram(Context& ctx);     // "退出"
void ReleaseState(ScheduleState& state);

}  // namespace tavro
