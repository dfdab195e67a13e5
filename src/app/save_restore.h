// Moving the settings between the window, the settings file and the session's autostart: at Save, at "默认" and at
// start-up.
#pragma once

#include "core/ports.h"

namespace tavro {

void SaveSettings(Context& ctx);       // "保存"
void FillTargetWithNow(Context& ctx);  // "默认"
// At start-up: writes the default file when there is none and puts the saved settings back into the window.
void RestoreSettings(Context& ctx);
void WriteDefaultSettings(Context& ctx);

}  // namespace tavro
