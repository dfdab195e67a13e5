// What the to-do task does on Linux: ending processes by name, starting programs, deleting files, playing music.
#pragma once

#include <string>

#include "core/ports.h"
#include "platform/qt/system/music.h"

namespace tavro::qt {

class LinuxPrograms final : public ProgramsAndFiles {
public:
    // Every process of the real /proc whose program is `name` (see procfs::KillProcessesNamed); never this one.
    bool EndProcesses(const std::string& name) override;
    // A text that names a file starts that file, or opens it with the desktop's program for it; any other text is a
    // command line split with Qt's rules (double quotes). Started detached, not waited for.
    bool Run(const std::string& commandLine) override;
    // Files only, as on Windows: a folder of that name stays.
    bool RemoveFile(const std::string& path) override;
    bool PlayMusic(const std::string& file) override { return music_.Play(file); }
    void StopMusic() override { music_.Stop(); }

private:
    Mpg123Music music_;
};

}  // namespace tavro::qt
