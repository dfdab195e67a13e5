#include "platform/win32/system/runtime.h"

#include <commdlg.h>
#undef DeleteFile

#include <vector>

#include "core/datetime.h"
#include "core/files.h"
#include "core/layout.h"
#include "platform/win32/app/control_ids.h"
#include "platform/win32/base/clock_change.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/base/system_dll.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/pump.h"
#include "platform/win32/system/services.h"
#include "platform/win32/system/tray.h"
#include "settings/ini.h"

namespace tavro::win32 {
namespace {

HKEY RootKey(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::LocalMachine:
            return HKEY_LOCAL_MACHINE;
        case RegistryRoot::CurrentUser:
            return HKEY_CURRENT_USER;
    }
    return nullptr;
}

// "Software\...\Run\tavro" -> key "Software\...\Run", value "tavro".
bool SplitValuePath(const std::string& path, std::wstring& key, std::wstring& name) {
    const std::wstring w = Widen(path);
    const std::size_t slash = w.rfind(L'\\');
    if (slash == std::wstring::npos || slash + 1 >= w.size()) return false;
    key = w.substr(0, slash);
    name = w.substr(slash + 1);
    return true;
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

Win32Runtime::Win32Runtime(RuntimeActions actions) : actions_(std::move(actions)) {}

void Win32Runtime::Attach(Window& window, std::function<HWND()> mainWindow) {
    window_ = &window;
    mainWindow_ = std::move(mainWindow);
}

std::string Win32Runtime::ProgramDirectory() {
    if (!programDirectoryKnown_) {
        programDirectory_ = FindProgramDirectory();
        programDirectoryKnown_ = true;
    }
    return programDirectory_;
}

std::vector<std::string> Win32Runtime::ReadIniValues(const std::string& file, const std::string& section,
                                                     const std::vector<std::string>& keys) {
    return ReadIniValuesFromFile(file, section, keys);
}

bool Win32Runtime::WriteIniValues(const std::string& file, const std::string& section,
                                  const std::vector<IniEntry>& entries) {
    return WriteIniValuesToFile(file, section, entries);
}

void Win32Runtime::RemoveInterruptedWrites(const std::string& file) {
    RemoveInterruptedReplacements(file);
}

bool Win32Runtime::FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DateTime Win32Runtime::Now() {
    if (actions_.now) return actions_.now();
    SYSTEMTIME st;
    GetLocalTime(&st);
    return DateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

std::int64_t Win32Runtime::MonotonicMs() {
    return Win32MonotonicMs();
}

bool Win32Runtime::SetSystemClock(const DateTime& t) {
    if (actions_.setClock) return actions_.setClock(t);
    const ClockAttempt here = actions_.setClockHere ? actions_.setClockHere(t) : Win32TrySetClock(t);
    if (here != ClockAttempt::NoRight) return here == ClockAttempt::Set;
    return SetClockThroughHelper(t);
}

// User Account Control starts every program, an administrator's included, without the right to change the clock.
// Only this step asks for it: the helper beside the program, started with the consent prompt, moves the clock by
// the change taken here, just before the prompt, so that the seconds the user spends there are not lost. The
// window goes on painting and ticking while the prompt and the helper run.
bool Win32Runtime::SetClockThroughHelper(const DateTime& t) {
    if (!IsValidDateTime(t)) return false;
    const std::optional<std::int64_t> change = MillisecondsBetween(AsSystemTime(Now()), AsSystemTime(t));
    // A change the helper would refuse is not worth the user's answer at the prompt.
    if (!change || *change > kMaxClockChangeMs || *change < -kMaxClockChangeMs) return false;
    const std::string folder = ProgramDirectory();
    if (folder.empty()) return false;
    const std::wstring helper = Widen(folder) + L"\\" + kClockHelperFile;
    const std::wstring parameters = FormatClockChange(*change);
    std::function<std::optional<unsigned long>()> run;
    if (actions_.runWithVerb) {
        run = [start = actions_.runWithVerb, helper, parameters] { return start(L"runas", helper, parameters); };
    } else {
        run = [owner = MainWindow(), helper, parameters] {
            return Win32RunWithVerbAndWait(owner, L"runas", helper, parameters);
        };
    }
    const std::optional<std::optional<unsigned long>> exit = sys::RunWhilePumping(std::move(run));
    return exit && *exit && **exit == kClockChangeDone;
}

void Win32Runtime::ShowMessage(const std::string& text, MessageStyle style, const std::string& title) {
    // Owned by the main window even while it is hidden, which keeps the window from taking input meanwhile; the
    // box's own loop goes on dispatching the timers' ticks.
    MessageBoxW(MainWindow(), Widen(text).c_str(), Widen(title).c_str(), static_cast<UINT>(style));
}

void Win32Runtime::ProcessPendingEvents() {
    // Only the timers and what other threads send: a click queued now stays queued until the handler that asked
    // for this has returned.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
    if (HWND window = MainWindow()) RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

bool Win32Runtime::WriteRegistryValue(RegistryRoot root, const std::string& path, const std::string& text) {
    HKEY rootKey = RootKey(root);
    std::wstring key, name;
    if (!rootKey || !SplitValuePath(path, key, name)) return false;
    HKEY opened = nullptr;
    if (RegCreateKeyExW(rootKey, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const OwnedKey h(opened);
    const std::wstring data = Widen(text);
    return RegSetValueExW(h.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool Win32Runtime::DeleteRegistryValue(RegistryRoot root, const std::string& path) {
    HKEY rootKey = RootKey(root);
    std::wstring key, name;
    if (!rootKey || !SplitValuePath(path, key, name)) return false;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(rootKey, key.c_str(), 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS) return false;
    const OwnedKey h(opened);
    return RegDeleteValueW(h.get(), name.c_str()) == ERROR_SUCCESS;
}

bool Win32Runtime::RunProgram(const std::string& commandLine, bool wait, int showMode) {
    return actions_.runProgram ? actions_.runProgram(commandLine, wait, showMode)
                               : Win32RunProgram(commandLine, wait, showMode);
}

bool Win32Runtime::DeleteFile(const std::string& path) {
    return actions_.deleteFile ? actions_.deleteFile(path) : Win32DeleteFile(path);
}

bool Win32Runtime::PlayMusic(int count, const std::string& file) {
    return actions_.playMusic ? actions_.playMusic(count, file) : Win32PlayMusic(count, file);
}

bool Win32Runtime::ShowOpenDialog(Ctl dialog) {
    const UnitSpec& units = Units();
    // "name|pattern|name|pattern|" becomes the NUL-separated list the dialog takes, ending in two NULs.
    std::wstring filter = Widen(units.dialogFilter);
    for (wchar_t& ch : filter)
        if (ch == L'|') ch = L'\0';
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    const std::wstring dir = Widen(units.dialogInitialDir);
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    const bool dirExists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);

    std::vector<wchar_t> buffer(32768, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = MainWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    // Without drive D: the dialog opens where it last was, or in the documents folder.
    ofn.lpstrInitialDir = dirExists ? dir.c_str() : nullptr;
    ofn.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    using GetOpenFileNameFn = BOOL(WINAPI*)(OPENFILENAMEW*);
    static const auto getOpenFileName = SystemFunction<GetOpenFileNameFn>(L"comdlg32.dll", "GetOpenFileNameW");
    if (!getOpenFileName || !getOpenFileName(&ofn)) return false;
    if (window_) window_->SetProperty(dialog, Prop::FileName, Narrow(buffer.data()));
    return true;
}

void Win32Runtime::PopupMenu(Ctl, Ctl menu) {
    HWND window = MainWindow();
    if (!window) return;
    const OwnedMenu popup(CreatePopupMenu());
    if (!popup) return;
    for (const ControlSpec& spec : Layout()) {
        if (spec.kind == Kind::MenuItem && spec.parent == menu)
            AppendMenuW(popup.get(), MF_STRING, static_cast<UINT_PTR>(ControlId(spec.name)),
                        Widen(spec.caption).c_str());
    }
    POINT pt;
    GetCursorPos(&pt);
    // Without this the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window);
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    // The choice comes back as WM_COMMAND, so its handler runs from the event loop, after this one has returned.
    TrackPopupMenuEx(popup.get(), align | TPM_RIGHTBUTTON, pt.x, pt.y, window, nullptr);
    PostMessageW(window, WM_NULL, 0, 0);
}

void Win32Runtime::DestroyMainWindow(Ctl) {
    if (HWND window = MainWindow()) DestroyWindow(window);
}

void Win32Runtime::AddTrayIcon(HICON icon, const std::string& tip) {
    HWND window = MainWindow();
    if (!window) return;
    trayIconShown_ =
        actions_.addTrayIcon ? actions_.addTrayIcon(window, icon, tip) : win32::AddTrayIcon(window, icon, tip);
}

void Win32Runtime::RemoveTrayIcon() {
    if (HWND window = MainWindow()) win32::RemoveTrayIcon(window);
    trayIconShown_ = false;
}

void Win32Runtime::MinimiseMainWindow(Ctl) {
    if (HWND window = MainWindow()) ShowWindow(window, SW_MINIMIZE);
}

std::uintptr_t Win32Runtime::MainWindowHandle(Ctl) {
    return reinterpret_cast<std::uintptr_t>(MainWindow());
}

}  // namespace tavro::win32
