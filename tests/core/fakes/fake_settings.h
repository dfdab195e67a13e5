// The settings file for tests: the real file (the real INI reader and writer) in a fresh folder per instance, a log
// entry for every reading and writing, and writes of chosen keys that fail.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ports.h"
#include "fakes/call_log.h"
#include "settings/settings_file.h"

namespace tavro::test {

class FakeSettings : public SettingsStore {
public:
    explicit FakeSettings(CallLog& log);
    ~FakeSettings() override;
    FakeSettings(const FakeSettings&) = delete;
    FakeSettings& operator=(const FakeSettings&) = delete;

    // --- set by the test
    std::set<std::string> failingKeys;  // a write with one of these keys fails and leaves the file alone

    // --- seen by the test: the file's path and its bytes (nothing when absent), and the file itself, unlogged.
    const std::string& Path() const { return file_.Path(); }
    std::optional<std::string> Bytes() const;
    SettingsFile& File() { return file_; }

    // One entry per reading or writing of the file: "ReadIni(years|month)", "WriteIni(years=2024|month=5)".
    std::vector<std::string> Read(const std::vector<std::string>& keys) override;
    bool Write(const std::vector<IniEntry>& entries) override;
    bool Exists() override;
    void RemoveInterruptedWrites() override;
    using SettingsStore::Read;

private:
    CallLog& log_;
    std::string directory_;
    SettingsFile file_;
};

}  // namespace tavro::test
