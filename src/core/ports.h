// The ports through which the handlers reach the world, one for each thing they need done: the window with its own
// operations, the clock, the settings file, power and the display, programs and files, the network, the computer's
// facts, and starting with the session. Each platform makes one object of each when the program starts and hands
// them in; the tests hand in fakes. The handlers own no threads and no timers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/colour.h"
#include "core/datetime.h"
#include "core/names.h"
#include "core/state.h"

namespace tavro {

// A property value: logicals, numbers and colours are integers; captions, contents and file names are texts.
using Value = std::variant<std::int64_t, std::string>;

std::int64_t AsInteger(const Value& v);  // a text reads as ToInteger of it
std::string AsText(const Value& v);      // an integer reads as its decimal text

// The main window: its controls by name and property, and what it does as a whole. A write takes effect at once;
// reads give what the control holds now.
class Window {
public:
    virtual ~Window() = default;
    virtual Value GetProperty(Ctl control, Prop property) = 0;
    virtual void SetProperty(Ctl control, Prop property, const Value& value) = 0;

    // A message box with the information icon and an OK button, owned by the window. Timer ticks keep being handled
    // until the user closes it.
    virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
    // Paints what is waiting to be painted and lets due timers tick; takes no input.
    virtual void ProcessPendingEvents() = 0;
    // The open-file dialog. True when a file was chosen; the dialog's FileName property then holds it.
    virtual bool ShowOpenDialog() = 0;
    // The tray icon's menu at the mouse pointer, until it closes; a choice raises its item's event afterwards.
    virtual void PopupTrayMenu() = 0;
    // A balloon with the title and the text at the tray icon, shown for a few seconds.
    virtual bool ShowTrayBalloon(const std::string& title, const std::string& text) = 0;
    // Whether the tray icon is on screen now, for the user to bring a hidden window back through it: not on a
    // desktop without a tray, nor while the taskbar has refused the icon.
    virtual bool TrayIconShown() = 0;
    // To the taskbar, as the button on the title bar does.
    virtual void Minimise() = 0;
    // Destroys the window without a close request; the program ends once its event loop has.
    virtual void Destroy() = 0;
    // Destroyed, and every use of a control refused since.
    virtual bool Destroyed() const = 0;

    // Typed shorthands over the two property operations.
    std::string GetText(Ctl c) { return AsText(GetProperty(c, Prop::Text)); }
    void SetText(Ctl c, const std::string& text) { SetProperty(c, Prop::Text, text); }
    bool IsTicked(Ctl c) { return AsInteger(GetProperty(c, Prop::Ticked)) == 1; }
    void SetTicked(Ctl c, bool ticked) { SetProperty(c, Prop::Ticked, std::int64_t{ticked ? 1 : 0}); }
    void SetVisible(Ctl c, bool visible) { SetProperty(c, Prop::Visible, std::int64_t{visible ? 1 : 0}); }
    void SetPeriod(Ctl timer, std::int64_t ms) { SetProperty(timer, Prop::Period, ms); }
    std::int64_t GetPeriod(Ctl timer) { return AsInteger(GetProperty(timer, Prop::Period)); }
    std::int64_t GetSelectedIndex(Ctl c) { return AsInteger(GetProperty(c, Prop::SelectedIndex)); }
};

// The computer's clock.
class Clock {
public:
    virtual ~Clock() = default;
    // The local date and time.
    virtual DateTime Now() = 0;
    // Milliseconds of a clock that never jumps, for measuring how long something took.
    virtual std::int64_t MonotonicMs() = 0;
    // Sets the local clock to `t`, asking the user for the right where the system wants that (a password or consent
    // prompt, waited for as long as the user takes). False when it was refused or failed.
    virtual bool Set(const DateTime& t) = 0;
};

// One key of the settings file and the text it holds.
struct IniEntry {
    std::string key;
    std::string value;
};

// The settings file: keys and their texts in its one section, at the place the platform chose for it when the
// program started. Every reading and writing goes to the file itself; nothing is kept in between.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // One reading of the file for all the keys: their values in the same order, empty where a key or the file is
    // missing.
    virtual std::vector<std::string> Read(const std::vector<std::string>& keys) = 0;
    // All the entries in one replacement of the file: afterwards it holds all of them or, when false, none. Creates
    // the file and the section where missing.
    virtual bool Write(const std::vector<IniEntry>& entries) = 0;
    virtual bool Exists() = 0;
    // Removes what a write left behind when its process was killed in the middle of it.
    virtual void RemoveInterruptedWrites() = 0;

    std::string Read(const std::string& key) { return Read(std::vector<std::string>{key}).front(); }
    // A value the user may add to the file by hand: `fallback` where the key is absent or empty.
    std::string ValueOr(const std::string& key, const std::string& fallback) {
        std::string value = Read(key);
        return value.empty() ? fallback : value;
    }
};

// Numbered as the power actions have always been numbered.
enum class ShutdownMode : int { PowerOff = 1, Restart = 2, LogOff = 3, Standby = 4 };

// The computer's power and its display.
class Power {
public:
    virtual ~Power() = default;
    // Shuts down, restarts, logs the user off or goes to standby, ending the programs that would hold it up.
    virtual bool Shutdown(ShutdownMode mode) = 0;
    virtual bool DisplayOff() = 0;
};

// What the to-do task does with programs and files.
class ProgramsAndFiles {
public:
    virtual ~ProgramsAndFiles() = default;
    // Ends every process of that program's name; never this program itself. True when one was ended.
    virtual bool EndProcesses(const std::string& name) = 0;
    // Starts a program, opens a file with the program meant for it, or runs a command line, and does not wait for
    // it; a window it opens starts minimised.
    virtual bool Run(const std::string& commandLine) = 0;
    // Deletes a file, never a folder.
    virtual bool RemoveFile(const std::string& path) = 0;
    // Plays the music file over and over until StopMusic, or until the next PlayMusic replaces it.
    virtual bool PlayMusic(const std::string& file) = 0;
    virtual void StopMusic() = 0;
};

// A fetched page: its body's bytes, and when its last byte arrived, on the clock of Clock::MonotonicMs. The stamp is
// taken where the bytes arrive, so that however long the window's thread is held up before it gets the page, the
// page's time can be carried forward exactly.
struct HttpResponse {
    std::string body;
    std::int64_t arrivedMs = 0;
};

// The network.
class Network {
public:
    virtual ~Network() = default;
    // The page at `url` ("http://host[:port]/path"), waited for while the window goes on painting; nothing when it
    // cannot be fetched.
    virtual std::optional<HttpResponse> FetchPage(const std::string& url) = 0;
    // The round trip of the latest finished echo to `host`, in milliseconds; -1 when it went unanswered or none has
    // finished yet. Never waits: the next echo goes out meanwhile.
    virtual std::int64_t EchoMs(const std::string& host) = 0;
};

// Facts about the computer for the information panel.
class ComputerFacts {
public:
    virtual ~ComputerFacts() = default;
    virtual std::string ComputerName() = 0;
    virtual std::string ProcessorName() = 0;
    virtual std::int64_t MemorySizeMB() = 0;  // the physical memory
    virtual std::string LocalIpAddress() = 0;
    // The processor's load since the last call, 0..100.
    virtual std::int64_t CpuUsage() = 0;
};

// Starting this program with the user's session.
class Autostart {
public:
    virtual ~Autostart() = default;
    // From now on, or no longer. False when it could not be arranged.
    virtual bool Set(bool on) = 0;
};

// The hosts asked where the settings file names none: the time page's and the echo's.
struct DefaultHosts {
    const char* timePage;
    const char* echo;
};
// The public ones, which the program hands in.
inline constexpr DefaultHosts kPublicHosts{"www.beijing-time.org", "www.baidu.com"};

// Everything beside the window that the handlers reach, made once when the program starts.
struct Capabilities {
    Clock& clock;
    SettingsStore& settings;
    Power& power;
    ProgramsAndFiles& programs;
    Network& network;
    ComputerFacts& facts;
    Autostart& autostart;
    DefaultHosts hosts;
};

// What every handler works on.
struct Context : Capabilities {
    Context(const Capabilities& capabilities, Window& window, ScheduleState& state)
        : Capabilities(capabilities), window(window), state(state) {}
    Window& window;
    ScheduleState& state;
};

}  // namespace tavro
