// tavro.exe: the window with the system services of this computer; one running copy per settings file.
#include <windows.h>

#include "platform/win32/app/main_window.h"
#include "platform/win32/system/running_copy.h"
#include "platform/win32/system/runtime.h"
#include "platform/win32/system/services.h"
#include "settings/settings_file.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    try {
        tavro::win32::MainWindow* window = nullptr;
        auto system = tavro::win32::MakeWin32System([&window] { return window ? window->Handle() : HWND{}; });
        tavro::SettingsFile settings(tavro::win32::SettingsFilePath());
        tavro::win32::MainWindow main(settings, *system);
        // Another copy with the same settings file has shown its window instead: that one is the timer.
        tavro::win32::RunningCopy copy;
        if (copy.Claim(settings.Path()) == tavro::win32::RunningCopy::Start::AnotherRuns) return 0;
        window = &main;
        if (!main.Create(instance)) return 1;
        copy.Publish(main.Handle());
        return main.Run();
    } catch (...) {
        return 1;
    }
}
