// Starting the program with the desktop session on Linux: the user's XDG autostart entry.
#pragma once

#include <string>

#include "core/ports.h"

namespace tavro::qt {

// There is none for every user of the computer (that would take writing under /etc).
class XdgAutostart final : public Autostart {
public:
    // The entry starts the running program; off removes it.
    bool Set(bool on) override;
};

// The entry: written with the program as its command, removed on delete (a missing entry is no failure).
std::string AutostartEntryPath();
bool WriteAutostartEntry(const std::string& programPath);
bool RemoveAutostartEntry();
// A path as an argument of a desktop entry's Exec key, quoted and escaped where it needs to be.
std::string DesktopExecArgument(const std::string& path);

}  // namespace tavro::qt
