#include "platform/win32/system/runtime.h"

#include "app/waits.h"
#include "core/datetime.h"
#include "core/texts.h"
#include "platform/win32/base/clock_change.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/paths.h"
#include "platform/win32/system/pump.h"
#include "platform/win32/system/services.h"
#include "platform/win32/system/tray.h"
#include "platform/win32/system/verified_file.h"

namespace tavro::win32 {
namespace {

// The autostart value: `tavro` under a Run key, the program's path quoted so that a folder with blanks starts this
// program and not a prefix of its path.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"tavro";

bool WriteRunValue(HKEY root, const std::wstring& command) {
    HKEY opened = nullptr;
    if (RegCreateKeyExW(root, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const OwnedKey key(opened);
    return RegSetValueExW(key.get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                          static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// True once the value is gone, also when it was never there.
bool DeleteRunValue(HKEY root) {
    HKEY opened = nullptr;
    const LSTATUS open = RegOpenKeyExW(root, kRunKey, 0, KEY_SET_VALUE, &opened);
    if (open != ERROR_SUCCESS) return open == ERROR_FILE_NOT_FOUND;
    const OwnedKey key(opened);
    const LSTATUS deleted = RegDeleteValueW(key.get(), kRunValue);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

// The program that the local machine's value starts: its command's first word, quoted or not (the value may come
// from an earlier copy, written without quotes); nothing when there is no value.
std::optional<std::wstring> MachineRunProgram() {
    wchar_t data[2048] = {};
    DWORD size = sizeof data - sizeof(wchar_t);
    // A value of the expanding kind comes expanded.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring command(data);
    const std::size_t start = command.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return std::wstring();
    command.erase(0, start);
    if (command[0] == L'"') {
        const std::size_t end = command.find(L'"', 1);
        return command.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
    }
    // Unquoted, the whole value is the path: a folder may hold blanks, and the program takes no arguments.
    const std::size_t end = command.find_last_not_of(L" \t");
    return command.substr(0, end + 1);
}

std::string FindProgramDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);  // a long path: try again with room enough
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    path.resize(slash);
    return Narrow(path);
}

}  // namespace

std::string ProgramDirectory() {
    static const std::string folder = FindProgramDirectory();
    return folder;
}

std::string SettingsFilePath() {
    const std::string folder = ProgramDirectory();
    return folder.empty() ? std::string() : folder + "\\" + texts::kSettingsFileName;
}

Win32Runtime::Win32Runtime(RuntimeHooks hooks) : hooks_(std::move(hooks)) {}

void Win32Runtime::Attach(Window& window, WindowHost& host) {
    window_ = &window;
    host_ = &host;
}

DateTime Win32Runtime::Now() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return DateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

std::int64_t Win32Runtime::MonotonicMs() {
    return Win32MonotonicMs();
}

bool Win32Runtime::SetSystemClock(const DateTime& t) {
    const ClockAttempt here = hooks_.setClockHere ? hooks_.setClockHere(t) : Win32TrySetClock(t);
    if (here != ClockAttempt::NoRight) return here == ClockAttempt::Set;
    return SetClockThroughHelper(t);
}

// User Account Control starts every program, an administrator's included, without the right to change the clock.
// Only this step asks for it: the helper beside the program, started with the consent prompt, moves the clock by
// the change taken here, just before the prompt, so that the seconds the user spends there are not lost. The
// window goes on painting and ticking while the prompt and the helper run.
bool Win32Runtime::SetClockThroughHelper(const DateTime& t) {
    if (!IsValidDateTime(t)) return false;
    const std::optional<std::int64_t> change =
        MillisecondsBetween(AsSystemTime(hooks_.now ? hooks_.now() : Now()), AsSystemTime(t));
    // A change the helper would refuse is not worth the user's answer at the prompt.
    if (!change || *change > kMaxClockChangeMs || *change < -kMaxClockChangeMs) return false;
    std::wstring helper = hooks_.clockHelper;
    if (helper.empty()) {
        const std::string folder = ProgramDirectory();
        if (folder.empty()) return false;
        helper = Widen(folder) + L"\\" + kClockHelperFile;
    }
    const std::wstring parameters = FormatClockChange(*change);
    std::function<std::optional<unsigned long>(const std::wstring&)> start;
    if (hooks_.runWithVerb) {
        start = [run = hooks_.runWithVerb, parameters](const std::wstring& file) {
            return run(L"runas", file, parameters);
        };
    } else {
        start = [owner = MainWindow(), parameters](const std::wstring& file) {
            return Win32RunWithVerbAndWait(owner, L"runas", file, parameters);
        };
    }
    // The user may write the program's folder, and so may every program the user runs: what the user allows at the
    // prompt must be the helper this build made, and stay it until Windows has started it. It is held until the
    // helper has ended, which is later than needed and harms nothing. A helper that fails the check is never started
    // and the clock is not set, which the user is told as for any failure.
    std::function<std::optional<unsigned long>()> run = [helper, start]() -> std::optional<unsigned long> {
        const std::optional<VerifiedFile> verified = VerifiedFile::Open(helper, kClockHelperSha256);
        if (!verified) return std::nullopt;
        return start(verified->Path());
    };
    const std::optional<std::optional<unsigned long>> exit = sys::RunWhilePumping(std::move(run));
    return exit && *exit && **exit == kClockChangeDone;
}

void Win32Runtime::ShowMessage(const std::string& text, MessageStyle style, const std::string& title) {
    // Owned by the main window even while it is hidden, which keeps the window from taking input meanwhile; the
    // box's own loop goes on dispatching the timers' ticks.
    RunNestedLoop(
        [&] { MessageBoxW(MainWindow(), Widen(text).c_str(), Widen(title).c_str(), static_cast<UINT>(style)); });
}

void Win32Runtime::ProcessPendingEvents() {
    // Only the timers and what other threads send: a click queued now stays queued until the handler that asked
    // for this has returned.
    RunNestedLoop([this] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
        if (HWND window = MainWindow()) RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    });
}

bool Win32Runtime::SetStartWithSession(bool on) {
    if (!on) {
        const bool machine = DeleteRunValue(HKEY_LOCAL_MACHINE);
        return DeleteRunValue(HKEY_CURRENT_USER) && machine;
    }
    const std::wstring program = Widen(ProgramDirectory()) + L"\\tavro.exe";
    const std::wstring command = L"\"" + program + L"\"";
    // For every user of the computer where this user may say so; otherwise (a standard user, or any program under
    // User Account Control) for this user, which is what the user asked for by ticking the box. Never both: the
    // program would start twice.
    if (WriteRunValue(HKEY_LOCAL_MACHINE, command)) {
        DeleteRunValue(HKEY_CURRENT_USER);
        return true;
    }
    // An administrator's Save already starts this program for every user, this one included: a standard user's Save
    // after it leaves that value as it is and adds none of its own.
    if (const std::optional<std::wstring> machine = MachineRunProgram(); machine && SamePath(*machine, program)) {
        DeleteRunValue(HKEY_CURRENT_USER);
        return true;
    }
    return WriteRunValue(HKEY_CURRENT_USER, command);
}

bool Win32Runtime::RunProgram(const std::string& commandLine, bool wait, int showMode) {
    return Win32RunProgram(commandLine, wait, showMode);
}

bool Win32Runtime::DeleteFile(const std::string& path) {
    return Win32DeleteFile(path);
}

bool Win32Runtime::PlayMusic(int count, const std::string& file) {
    return Win32PlayMusic(count, file);
}

bool Win32Runtime::ShowOpenDialog(Ctl dialog) {
    const std::optional<std::string> chosen = host_ ? host_->ChooseFile() : std::nullopt;
    if (!chosen) return false;
    if (window_) window_->SetProperty(dialog, Prop::FileName, *chosen);
    return true;
}

void Win32Runtime::PopupMenu(Ctl, Ctl menu) {
    if (host_) host_->ShowMenu(menu);
}

void Win32Runtime::DestroyMainWindow(Ctl) {
    if (HWND window = MainWindow()) DestroyWindow(window);
}

void Win32Runtime::AddTrayIcon(HICON icon, const std::string& tip) {
    HWND window = MainWindow();
    if (!window) return;
    trayIconShown_ = hooks_.addTrayIcon ? hooks_.addTrayIcon(window, icon, tip) : win32::AddTrayIcon(window, icon, tip);
}

void Win32Runtime::RemoveTrayIcon() {
    if (HWND window = MainWindow()) win32::RemoveTrayIcon(window);
    trayIconShown_ = false;
}

void Win32Runtime::MinimiseMainWindow(Ctl) {
    if (HWND window = MainWindow()) ShowWindow(window, SW_MINIMIZE);
}

}  // namespace tavro::win32
