/*
 * Binds one settings-file path to the INI helpers: reads and writes go to the program's single
 * section through ReadIniValuesFromFile and WriteIniValuesToFile, existence is a file test, and
 * cleanup is by path.
 */
#include "settings/settings_file.h"

#include "core/files.h"
#include "core/texts.h"
#include "settings/ini.h"

namespace tavro {

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

std::vector<std::string> SettingsFile::Read(const std::vector<std::string>& keys) {
    return ReadIniValuesFromFile(path_, texts::kSection, keys);
}

bool SettingsFile::Write(const std::vector<IniEntry>& entries) {
    return WriteIniValuesToFile(path_, texts::kSection, entries);
}

bool SettingsFile::Exists() {
    return PathIsFile(path_);
}

void SettingsFile::RemoveInterruptedWrites() {
    RemoveInterruptedReplacements(path_);
}

}  // namespace tavro
