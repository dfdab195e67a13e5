// What the music player (Win32PlayMusic, services.h) shows of itself to tests.
#pragma once

#include <string>

namespace tavro::win32::sys {

// What the music device reports of itself ("playing", "stopped", ...); "" when nothing is open.
std::string MusicMode();

}  // namespace tavro::win32::sys
