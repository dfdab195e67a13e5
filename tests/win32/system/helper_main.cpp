// A stand-in program for the process tests. Its behaviour follows from its own file name, since the program that
// starts it may pass no arguments:
//  - a name containing "sleeper": waits a minute (something to end by name);
//  - any other name: writes "<own path>.ran" holding the show mode it was started with, then lingers 2 s. The file
//    is written under another name and renamed into place, so that a test that sees it sees it whole.
#include <windows.h>

#include <string>

int main() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring self(path);
    std::wstring lower = self;
    CharLowerW(lower.data());
    if (lower.find(L"sleeper") != std::wstring::npos) {
        Sleep(60000);
        return 0;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    const std::string text = "show=" + std::to_string(show);
    const std::wstring partial = self + L".ran.partial";
    HANDLE f = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        const bool whole =
            WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
        CloseHandle(f);
        if (whole) MoveFileExW(partial.c_str(), (self + L".ran").c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    Sleep(2000);
    return 0;
}
