// What the to-do task does on Windows: ending processes by name, starting programs, deleting files, playing music.
#pragma once

#include <string>

#include "core/ports.h"
#include "platform/win32/system/music.h"

namespace tavro::win32 {

class Win32Programs final : public ProgramsAndFiles {
public:
    // Every process whose executable is named `name`, in any case of its letters, with or without ".exe".
    bool EndProcesses(const std::string& name) override;
    // A text that names a file starts that file (a program) or opens it (a document); any other text is a command
    // line. Started minimised, not waited for.
    bool Run(const std::string& commandLine) override;
    bool RemoveFile(const std::string& path) override;
    bool PlayMusic(const std::string& file) override { return music_.Play(file); }
    void StopMusic() override { music_.Stop(); }

private:
    MciMusic music_;
};

}  // namespace tavro::win32
