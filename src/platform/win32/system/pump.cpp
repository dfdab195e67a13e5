/*
 * Keeps the thread's messages flowing until a handle is signalled, run as a nested loop through
 * RunNestedLoop.
 */
#include "platform/win32/system/pump.h"

#include "app/waits.h"

namespace tavro::win32::sys {
namespace {

bool Pump(HANDLE done) {
    for (;;) {
        // MWMO_INPUTAVAILABLE also wakes for messages that were already queued before the wait.
        const DWORD r = MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) return true;
        // If the wait itself fails, blocks without pumping rather than spinning.
        if (r == WAIT_FAILED) return WaitForSingleObject(done, INFINITE) == WAIT_OBJECT_0;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Posted again so the outer loop still ends.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace

bool PumpUntil(HANDLE done) {
    return RunNestedLoop([done] { return Pump(done); });
}

}  // namespace tavro::win32::sys
