#include "platform/win32/system/pump.h"

#include <windows.h>

#include <thread>

namespace tavro::win32::sys {

void RunWhilePumping(const std::function<void()>& work) {
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!done) {
        work();
        return;
    }
    std::thread worker([&] {
        work();
        SetEvent(done);
    });

    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        if (quit) {
            // After WM_QUIT the caller's loop is ending: only wait, so the quit is not swallowed by a dispatch.
            WaitForSingleObject(done, INFINITE);
            break;
        }
        const DWORD r = MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) break;
        if (r == WAIT_FAILED) {
            WaitForSingleObject(done, INFINITE);
            break;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = msg.wParam;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    worker.join();
    CloseHandle(done);
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

}  // namespace tavro::win32::sys
