// One timer per settings file: a user who starts the program by hand while the copy that Windows started at log-on
// runs (or starts it twice from the same folder) gets the running window back, not a second timer that would run
// the same job twice at the target minute. Copies in other folders, each with its own settings file, run side by
// side.
//
// The copy that runs owns a mutex named after its settings file in the session's namespace, and keeps its window's
// handle and process id in a small named file mapping beside it. A later start finds the mutex owned, waits until
// the window is there (the copy may still be starting), lets that process come to the foreground and asks it with
// a registered message to show its window; then it ends.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/base/handle.h"

namespace tavro::win32 {

// The message by which a later start asks the running copy to show its window; registered by this name in every
// copy. An elevated copy lets it through (ChangeWindowMessageFilterEx), since the start that sends it usually is not.
inline constexpr wchar_t kShowWindowMessage[] = L"tavro.ShowWindow";

class RunningCopy {
public:
    enum class Start {
        First,        // this process runs the timer for the settings file
        AnotherRuns,  // another copy does and has been asked to show its window: this process ends
    };

    RunningCopy() = default;
    // Withdraws the window and gives the settings file up for the next start.
    ~RunningCopy();
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // Claims the settings file at `settingsPath` for this process, on the thread that runs until the program ends.
    // While another copy holds it, waits for that copy's window (a while at most) and asks it to come forward.
    // First also where the system gives no way to tell (no path, no mutex): one copy too many beats none.
    Start Claim(const std::string& settingsPath);
    // The window later starts are to show; after a First claim.
    void Publish(HWND window);

private:
    OwnedHandle mutex_;
    OwnedHandle mapping_;
    void* view_ = nullptr;
    bool owned_ = false;
};

}  // namespace tavro::win32
