#include "fakes/fake_runtime.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "app/waits.h"
#include "control_names.h"
#include "core/files.h"
#include "core/texts.h"
#include "fakes/fake_window.h"
#include "settings/ini.h"

namespace tavro::test {
namespace {

namespace fs = std::filesystem;

std::string MakeFreshDirectory() {
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path dir = fs::temp_directory_path() / ("tavro-test-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(dir, error)) return dir.u8string();
    }
    throw std::runtime_error("cannot create a temporary program directory");
}

std::string Join(std::initializer_list<std::string> args) {
    std::string out;
    for (const std::string& a : args) out += (out.empty() ? "" : "|") + a;
    return out;
}

}  // namespace

std::string FormatMoment(const DateTime& t) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond);
    return buffer;
}

FakeRuntime::FakeRuntime(CallLog& log, Window& window) : log_(log), window_(window), directory_(MakeFreshDirectory()) {}

FakeRuntime::~FakeRuntime() {
    std::error_code error;
    fs::remove_all(fs::u8path(directory_), error);
}

std::string FakeRuntime::OnHost(std::string path) {
#ifndef _WIN32
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

std::string FakeRuntime::SettingsFilePath() {
    return directory_ + "\\" + texts::kSettingsFileName;
}

std::string FakeRuntime::HostSettingsPath() const {
    return OnHost(directory_ + "\\" + texts::kSettingsFileName);
}

std::optional<std::string> FakeRuntime::SettingsFileBytes() const {
    return ReadFileBytes(HostSettingsPath());
}

// One entry per reading or writing of the file: "ReadIni(years|month)", "WriteIni(years=2024|month=5)".
std::vector<std::string> FakeRuntime::ReadIniValues(const std::string& file, const std::string& section,
                                                    const std::vector<std::string>& keys) {
    iniFiles.push_back(file);
    std::string entry;
    for (const std::string& key : keys) entry += (entry.empty() ? "" : "|") + key;
    log_.Add("ReadIni(" + entry + ")");
    return ReadIniValuesFromFile(OnHost(file), section, keys);
}

bool FakeRuntime::WriteIniValues(const std::string& file, const std::string& section,
                                 const std::vector<IniEntry>& entries) {
    iniFiles.push_back(file);
    std::string entry;
    bool fails = false;
    for (const IniEntry& e : entries) {
        entry += (entry.empty() ? "" : "|") + e.key + "=" + e.value;
        fails = fails || failingIniKeys.count(e.key) != 0;
    }
    log_.Add("WriteIni(" + entry + ")");
    if (fails) return false;
    return WriteIniValuesToFile(OnHost(file), section, entries);
}

void FakeRuntime::RemoveInterruptedWrites(const std::string& file) {
    log_.Add("RemoveInterruptedWrites(" + file + ")");
    RemoveInterruptedReplacements(OnHost(file));
}

bool FakeRuntime::FileExists(const std::string& path) {
    log_.Add("FileExists(" + path + ")");
    return PathIsFile(OnHost(path));
}

DateTime FakeRuntime::Now() {
    log_.Add("Now");
    return now;
}

bool FakeRuntime::SetSystemClock(const DateTime& t) {
    log_.Add("SetSystemClock(" + FormatMoment(t) + ")");
    clockSets.push_back(t);
    return setClockResult;
}

void FakeRuntime::ShowMessage(const std::string& text, MessageStyle style, const std::string& title) {
    log_.Add("ShowMessage(" + Join({text, std::to_string(static_cast<int>(style)), title}) + ")");
    if (duringMessage) duringMessage();
    WaitReturned();  // the box's loop
}

void FakeRuntime::ProcessPendingEvents() {
    log_.Add("ProcessPendingEvents");
    WaitReturned();
}

bool FakeRuntime::SetStartWithSession(bool on) {
    log_.Add(std::string("SetStartWithSession(") + (on ? "on" : "off") + ")");
    return true;
}

bool FakeRuntime::RunProgram(const std::string& commandLine, bool wait, int showMode) {
    log_.Add("RunProgram(" + Join({commandLine, wait ? "wait" : "nowait", std::to_string(showMode)}) + ")");
    return true;
}

bool FakeRuntime::DeleteFile(const std::string& path) {
    log_.Add("DeleteFile(" + path + ")");
    return true;
}

bool FakeRuntime::PlayMusic(int count, const std::string& file) {
    log_.Add("PlayMusic(" + Join({std::to_string(count), file}) + ")");
    return true;
}

bool FakeRuntime::ShowOpenDialog(Ctl dialog) {
    log_.Add(std::string("ShowOpenDialog(") + ControlName(dialog) + ")");
    WaitReturned();
    if (openDialogResult) window_.SetProperty(dialog, Prop::FileName, openDialogFile);
    return openDialogResult;
}

void FakeRuntime::PopupMenu(Ctl window, Ctl menu) {
    log_.Add("PopupMenu(" + Join({ControlName(window), ControlName(menu)}) + ")");
    WaitReturned();
}

void FakeRuntime::DestroyMainWindow(Ctl window) {
    log_.Add(std::string("DestroyMainWindow(") + ControlName(window) + ")");
}

bool FakeRuntime::TrayIconShown() {
    log_.Add(std::string("TrayIconShown=") + (trayIconShown ? "1" : "0"));
    return trayIconShown;
}

void FakeRuntime::MinimiseMainWindow(Ctl window) {
    log_.Add(std::string("MinimiseMainWindow(") + ControlName(window) + ")");
}

}  // namespace tavro::test
