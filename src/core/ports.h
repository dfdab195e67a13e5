// The three ports through which the handlers reach the world: the window's controls, the window runtime and
// the operating system. The handlers own no threads and no timers; each platform implements these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/datetime.h"
#include "core/names.h"
#include "core/state.h"

namespace tavro {

// A property value: logicals, numbers and colours are integers; captions, contents and file names are texts.
using Value = std::variant<std::int64_t, std::string>;

std::int64_t AsInteger(const Value& v);  // a text reads as ToInteger of it
std::string AsText(const Value& v);      // an integer reads as its decimal text

constexpr std::int64_t kRed = 255;  // 0x00BBGGRR
constexpr std::int64_t kGreen = 32768;

// Controls by name and property. A write takes effect at once; reads give what the control holds now.
class Window {
public:
    virtual ~Window() = default;
    virtual Value GetProperty(Ctl control, Prop property) = 0;
    virtual void SetProperty(Ctl control, Prop property, const Value& value) = 0;

    // Typed shorthands over the two operations above.
    std::string GetText(Ctl c) { return AsText(GetProperty(c, Prop::Text)); }
    void SetText(Ctl c, const std::string& text) { SetProperty(c, Prop::Text, text); }
    bool IsTicked(Ctl c) { return AsInteger(GetProperty(c, Prop::Ticked)) == 1; }
    void SetTicked(Ctl c, bool ticked) { SetProperty(c, Prop::Ticked, std::int64_t{ticked ? 1 : 0}); }
    void SetVisible(Ctl c, bool visible) { SetProperty(c, Prop::Visible, std::int64_t{visible ? 1 : 0}); }
    void SetPeriod(Ctl timer, std::int64_t ms) { SetProperty(timer, Prop::Period, ms); }
    std::int64_t GetPeriod(Ctl timer) { return AsInteger(GetProperty(timer, Prop::Period)); }
    std::int64_t GetSelectedIndex(Ctl c) { return AsInteger(GetProperty(c, Prop::SelectedIndex)); }
};

// The numbers keep the values the runtime has always used for them.
enum class MessageStyle : int { Information = 64 };  // information icon, OK button
enum class ShutdownMode : int { PowerOff = 1, Restart = 2, LogOff = 3, Standby = 4 };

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

// The window runtime: everything the handlers need that is not a control property.
class Runtime {
public:
    virtual ~Runtime() = default;
    virtual DateTime Now() = 0;
    // Milliseconds of a clock that never jumps, for measuring how long something took.
    virtual std::int64_t MonotonicMs() = 0;
    virtual bool SetSystemClock(const DateTime& t) = 0;
    // Modal; timer ticks keep being handled until the user closes it.
    virtual void ShowMessage(const std::string& text, MessageStyle style, const std::string& title) = 0;
    // Paints what is waiting to be painted and lets due timers tick; takes no input.
    virtual void ProcessPendingEvents() = 0;
    // Starts this program with the user's session from now on, or no longer. False when it could not be arranged.
    virtual bool SetStartWithSession(bool on) = 0;
    virtual bool RunProgram(const std::string& commandLine, bool wait, int showMode) = 0;
    virtual bool DeleteFile(const std::string& path) = 0;
    virtual bool PlayMusic(int count, const std::string& file) = 0;
    // True when a file was chosen; the dialog's FileName property then holds it.
    virtual bool ShowOpenDialog(Ctl dialog) = 0;
    virtual void PopupMenu(Ctl window, Ctl menu) = 0;
    virtual void DestroyMainWindow(Ctl window) = 0;
    // Whether the tray icon is on screen now, for the user to bring a hidden window back through it: not on a
    // desktop without a tray, nor while the taskbar has refused the icon.
    virtual bool TrayIconShown() = 0;
    // Minimises the main window to the taskbar, as the button on its title bar does.
    virtual void MinimiseMainWindow(Ctl window) = 0;
};

// A fetched page: its body's bytes, and when its last byte arrived, on the clock of Runtime::MonotonicMs. The
// stamp is taken where the bytes arrive, so that however long the window's thread is held up before it gets the
// page, the page's time can be carried forward exactly.
struct HttpResponse {
    std::string body;
    std::int64_t arrivedMs = 0;
};

// The operating system beyond the window runtime.
class System {
public:
    virtual ~System() = default;
    virtual bool ShutdownSystem(ShutdownMode mode, bool force) = 0;
    // Both turn the display off; the platform finds the program's window where it needs one.
    virtual bool DisplayOff() = 0;
    virtual bool MonitorOff() = 0;
    virtual bool KillProcessByName(const std::string& name) = 0;
    // Nothing when the page cannot be fetched.
    virtual std::optional<HttpResponse> HttpGet(const std::string& url) = 0;
    // Round trip in milliseconds; -1 when no answer came.
    virtual std::int64_t Ping(const std::string& host, int timeoutMs) = 0;
    virtual std::int64_t CpuUsage() = 0;  // 0..100
    virtual std::string ComputerName() = 0;
    virtual std::string ProcessorName() = 0;
    virtual std::int64_t MemorySizeMB() = 0;  // the physical memory
    virtual std::string LocalIpAddress() = 0;
    virtual bool ShowTrayBalloon(Ctl trayIcon, const std::string& title, const std::string& text, int icon,
                                 int timeoutSeconds) = 0;
};

// What every handler works on.
struct Context {
    Window& window;
    SettingsStore& settings;
    Runtime& runtime;
    System& system;
    ScheduleState& state;
};

}  // namespace tavro
