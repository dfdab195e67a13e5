// tavro.exe: the window with the system services of this computer.
#include <windows.h>

#include "platform/win32/app/main_window.h"
#include "platform/win32/system/services.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    try {
        tavro::win32::MainWindow* window = nullptr;
        auto system = tavro::win32::MakeWin32System([&window] { return window ? window->Handle() : HWND{}; });
        tavro::win32::MainWindow main(*system);
        window = &main;
        if (!main.Create(instance)) return 1;
        return main.Run();
    } catch (...) {
        return 1;
    }
}
