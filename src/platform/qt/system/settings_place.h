// Where the Linux program keeps its settings file: beside the program, or in $XDG_CONFIG_HOME/tavro.
#pragma once

#include <string>

namespace tavro::qt {

// The settings file in the folder ChooseSettingsDirectory picks for the running program; empty where there is none.
// The program asks once, when it starts.
std::string SettingsFilePath();
// `programDir` when this user may write there and it is not a folder of the system's packages (/usr), otherwise
// `configHome`/tavro, created when missing. Empty when neither can be had.
std::string ChooseSettingsDirectory(const std::string& programDir, const std::string& configHome);
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string ConfigHome();
// The folder of the running program.
std::string RunningProgramDirectory();

}  // namespace tavro::qt
