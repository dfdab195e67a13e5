// tavro.exe: the window with the capabilities of this computer; one running copy per settings file.
#include <windows.h>

#include "platform/win32/app/main_window.h"
#include "platform/win32/base/clock_change.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/autostart.h"
#include "platform/win32/system/clock.h"
#include "platform/win32/system/facts.h"
#include "platform/win32/system/network.h"
#include "platform/win32/system/power.h"
#include "platform/win32/system/program_folder.h"
#include "platform/win32/system/programs.h"
#include "platform/win32/system/running_copy.h"
#include "platform/win32/system/tray.h"
#include "settings/settings_file.h"

namespace tavro::win32 {
namespace {

int RunProgram(HINSTANCE instance) {
    // What needs the window (the display's power, the clock's consent prompt) finds it here once it exists.
    MainWindow* window = nullptr;
    const auto mainWindow = [&window] { return window ? window->Handle() : HWND{}; };

    const std::string folder = ProgramDirectory();
    SettingsFile settings(SettingsFilePath());
    WindowsLocalClock localClock;
    ConsentPromptStart consentPrompt(mainWindow);
    Win32Clock clock(localClock, consentPrompt,
                     folder.empty() ? std::wstring() : Widen(folder) + L"\\" + kClockHelperFile);
    WindowsPowerCalls powerCalls;
    Win32Power power(powerCalls, mainWindow);
    Win32Programs programs;
    Win32Network network(net::SystemResolver());
    Win32Facts facts;
    RegistryAutostart autostart(folder);
    ShellNotificationArea tray;
    MainWindow main(
        {clock, settings, power, programs, network, facts, autostart, kPublicHosts}, tray, [](Ctl c, Prop p) {
            const std::wstring fault = L"tavro: control " + std::to_wstring(static_cast<int>(c)) + L", property " +
                                       std::to_wstring(static_cast<int>(p)) + L", used after the window went\n";
            OutputDebugStringW(fault.c_str());
        });

    // Another copy with the same settings file has shown its window instead: that one is the timer.
    RunningCopy copy;
    if (copy.Claim(settings.Path()) == RunningCopy::Start::AnotherRuns) return 0;
    window = &main;
    if (!main.Create(instance)) return 1;
    copy.Publish(main.Handle());
    return main.Run();
}

}  // namespace
}  // namespace tavro::win32

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    try {
        return tavro::win32::RunProgram(instance);
    } catch (...) {
        return 1;
    }
}
