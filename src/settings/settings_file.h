// The settings file on disk: the INI file of one section that the program reads and writes key by key, at a path the
// platform gives once, when the program starts.
#pragma once

#include <string>
#include <vector>

#include "core/ports.h"

namespace tavro {

class SettingsFile final : public SettingsStore {
public:
    // An empty path: there is nowhere the file could be kept, and every write fails.
    explicit SettingsFile(std::string path);

    const std::string& Path() const { return path_; }

    std::vector<std::string> Read(const std::vector<std::string>& keys) override;
    bool Write(const std::vector<IniEntry>& entries) override;
    bool Exists() override;
    void RemoveInterruptedWrites() override;
    using SettingsStore::Read;

private:
    const std::string path_;
};

}  // namespace tavro
