/*
 * Gives tests a settings store backed by a real SettingsFile in a private temporary directory.
 * Each instance gets its own directory, which its destructor removes. Every read, write, existence
 * check and cleanup is logged, then passed on to the file. Keys listed in failingKeys make a whole
 * write fail before the file is touched.
 */
#include "fakes/fake_settings.h"

#include <filesystem>
#include <random>
#include <stdexcept>

#include "core/files.h"
#include "core/texts.h"

namespace tavro::test {
namespace {

namespace fs = std::filesystem;

std::string MakeFreshDirectory() {
    // One engine, seeded once and shared by every instance, so directory names keep differing
    // within a run.
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path dir = fs::temp_directory_path() / ("tavro-test-" + std::to_string(random()));
        std::error_code error;
        // create_directory returns false for a name that already exists, so a taken name simply
        // costs one more attempt, up to 100.
        if (fs::create_directory(dir, error)) return dir.u8string();
    }
    throw std::runtime_error("cannot create a temporary program directory");
}

}  // namespace

// file_ is built from directory_, which works only because directory_ is declared before file_.
FakeSettings::FakeSettings(CallLog& log)
    : log_(log),
      directory_(MakeFreshDirectory()),
      file_((fs::u8path(directory_) / texts::kSettingsFileName).u8string()) {}

FakeSettings::~FakeSettings() {
    std::error_code error;
    // Removes the settings file along with any temporary files left beside it, and ignores errors.
    fs::remove_all(fs::u8path(directory_), error);
}

// Bypasses the log; nullopt when the file is absent.
std::optional<std::string> FakeSettings::Bytes() const {
    return ReadFileBytes(Path());
}

std::vector<std::string> FakeSettings::Read(const std::vector<std::string>& keys) {
    std::string entry;
    for (const std::string& key : keys) entry += (entry.empty() ? "" : "|") + key;
    log_.Add("ReadIni(" + entry + ")");
    return file_.Read(keys);
}

// A single failing key rejects the whole batch, so none of the entries reach the file; the attempt
// is still logged.
bool FakeSettings::Write(const std::vector<IniEntry>& entries) {
    std::string entry;
    bool fails = false;
    for (const IniEntry& e : entries) {
        entry += (entry.empty() ? "" : "|") + e.key + "=" + e.value;
        fails = fails || failingKeys.count(e.key) != 0;
    }
    log_.Add("WriteIni(" + entry + ")");
    if (fails) return false;
    return file_.Write(entries);
}

bool FakeSettings::Exists() {
    log_.Add("SettingsExist");
    return file_.Exists();
}

void FakeSettings::RemoveInterruptedWrites() {
    log_.Add("RemoveInterruptedWrites");
    file_.RemoveInterruptedWrites();
}

}  // namespace tavro::test
