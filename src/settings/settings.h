// Settings beyond the window's: values the user may add to the settings file by hand.
#pragma once

#include <string>

#include "core/ports.h"

namespace tavro {

// The value of `key` in the settings file, read at the moment of the call; `fallback` when the key is absent or
// empty.
std::string SettingOrDefault(Context& ctx, const std::string& key, const std::string& fallback);

}  // namespace tavro
