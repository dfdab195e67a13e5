// The settings file's operations of the Runtime port as every platform does them: through the core's own reader and
// writer of the file and its whole-file replacement. A platform's runtime derives from this and answers the rest.
#pragma once

#include <string>
#include <vector>

#include "core/files.h"
#include "core/ports.h"
#include "settings/ini.h"

namespace tavro {

class SettingsFileRuntime : public Runtime {
public:
    std::vector<std::string> ReadIniValues(const std::string& file, const std::string& section,
                                           const std::vector<std::string>& keys) override {
        return ReadIniValuesFromFile(file, section, keys);
    }
    bool WriteIniValues(const std::string& file, const std::string& section,
                        const std::vector<IniEntry>& entries) override {
        return WriteIniValuesToFile(file, section, entries);
    }
    void RemoveInterruptedWrites(const std::string& file) override { RemoveInterruptedReplacements(file); }
};

}  // namespace tavro
