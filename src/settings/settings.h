// Moving the settings between the window, the settings file and the session's autostart: at Save, at "默认" and at
// start-up.
#pragma once

#include <string>

#include "core/ports.h"

namespace tavro {

// "<program directory>\config.ini", formed from the program directory at the moment of the call.
std::string SettingsFilePath(Context& ctx);

void SaveSettings(Context& ctx);       // "保存"
void FillTargetWithNow(Context& ctx);  // "默认"
// At start-up: writes the default file when there is none and puts the saved settings back into the window.
void RestoreSettings(Context& ctx);
void WriteDefaultSettings(Context& ctx);

// A value the user may add to the settings file by hand, read at the moment of the call; `fallback` when the key is
// absent or empty.
std::string SettingOrDefault(Context& ctx, const std::string& key, const std::string& fallback);

}  // namespace tavro
