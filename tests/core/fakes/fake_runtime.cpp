/*
 * Stands in for the window runtime in tests. Each call appends one entry with its arguments to the
 * shared CallLog, then answers from public fields the test sets beforehand. The calls behind a
 * modal box, dialog, menu or event pump also call WaitReturned. ShowOpenDialog reports a chosen
 * file by setting the dialog's FileName through the Window it was given, so with a logging window
 * that write follows the dialog's entry.
 */
#include "fakes/fake_runtime.h"

#include <cstdio>

#include "app/waits.h"
#include "control_names.h"
#include "fakes/fake_window.h"

namespace tavro::test {
namespace {

// Puts a "|" before each argument once the output is non-empty, so a leading empty argument adds
// no separator: {"", "a"} gives "a", while {"a", "", "b"} gives "a||b".
std::string Join(std::initializer_list<std::string> args) {
    std::string out;
    for (const std::string& a : args) out += (out.empty() ? "" : "|") + a;
    return out;
}

}  // namespace

// Zero-pads every field to its width, e.g. 2024-5-3 14:6:9 gives "2024-05-03 14:06:09.000". A
// field wider than its width only lengthens the text, and snprintf cuts anything past the 64-byte
// buffer.
std::string FormatMoment(const DateTime& t) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond);
    return buffer;
}

// Keeps references only, so the log and the window must outlive this runtime.
FakeRuntime::FakeRuntime(CallLog& log, Window& window) : log_(log), window_(window) {}

// The clock never advances by itself; each call returns the test's `now` as it stands and logs one
// "Now".
DateTime FakeRuntime::Now() {
    log_.Add("Now");
    return now;
}

bool FakeRuntime::SetSystemClock(const DateTime& t) {
    // The moment is recorded in clockSets and logged even when setClockResult makes the call
    // report failure.
    log_.Add("SetSystemClock(" + FormatMoment(t) + ")");
    clockSets.push_back(t);
    return setClockResult;
}

void FakeRuntime::ShowMessage(const std::string& text, MessageStyle style, const std::string& title) {
    // The style goes into the log as its integer value.
    log_.Add("ShowMessage(" + Join({text, std::to_string(static_cast<int>(style)), title}) + ")");
    // Runs before WaitReturned, so whatever the callback does happens while the box still counts
    // as open.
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
    // On a false result FileName keeps its old value. On true the new name is written through the
    // window and logged there after this call's own entry.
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
    // The answer is logged together with the call, so a test can tell which answer the code acted
    // on.
    log_.Add(std::string("TrayIconShown=") + (trayIconShown ? "1" : "0"));
    return trayIconShown;
}

void FakeRuntime::MinimiseMainWindow(Ctl window) {
    log_.Add(std::string("MinimiseMainWindow(") + ControlName(window) + ")");
}

}  // namespace tavro::test
