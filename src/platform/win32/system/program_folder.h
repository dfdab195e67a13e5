// Where the program is, and so where its settings file and its clock helper are.
#pragma once

#include <string>

namespace tavro::win32 {

// The program's folder, without a trailing backslash; empty where Windows does not say. The program does not move
// while it runs: the folder is looked up once.
std::string ProgramDirectory();

// "config.ini" in the program's folder; empty where the folder is unknown.
std::string SettingsFilePath();

}  // namespace tavro::win32
