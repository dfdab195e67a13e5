// The real tavro.exe started twice under Wine, as a user does by hand while the copy that Windows started at log-on
// runs: each copy a process of its own, started here and ended by this test, in folders of their own whose settings
// files keep the echo and the time page on the loopback.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/win32/app/control_ids.h"
#include "platform/win32/app/parts.h"

namespace tavro::test {
namespace {

std::wstring ProgramPath() {
    std::wstring path;
    for (const char* p = TAVRO_EXE_PATH; *p; ++p) path += static_cast<wchar_t>(*p == '/' ? '\\' : *p);
    // A Unix path from the build: Wine shows the root of the Linux file system as drive Z:.
    return path[0] == L'\\' ? L"Z:" + path : path;
}

std::wstring TestFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.find_last_of(L'\\'));
}

// Polls every 20 ms until `condition` holds or 30 s have passed (a failing test's bound, not a timing: a Wine
// process takes its time to start on a busy machine).
bool Eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM lParam) {
    auto* s = reinterpret_cast<WindowSearch*>(lParam);
    DWORD owner = 0;
    wchar_t name[64] = {};
    GetWindowThreadProcessId(hwnd, &owner);
    GetClassNameW(hwnd, name, 64);
    if (owner != s->processId || std::wstring(name) != win32::parts::kMainClass) return TRUE;
    s->found = hwnd;
    return FALSE;
}

// The process's main window, if it has made one.
HWND MainWindowOf(DWORD processId) {
    WindowSearch search{processId, nullptr};
    EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// On screen as the user sees it: shown, and not minimised to the taskbar.
bool Shown(HWND window) {
    return window && IsWindowVisible(window) && !IsIconic(window);
}

// One start of the program, ended through its menu's "退出" when the test is done with it (killed if that fails).
class Started {
public:
    explicit Started(const std::wstring& program) {
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_))
            process_ = PROCESS_INFORMATION{};
        if (process_.hThread) CloseHandle(process_.hThread);
    }
    ~Started() {
        if (!process_.hProcess) return;
        if (!Ended()) {
            if (HWND window = MainWindowOf(Pid()))
                PostMessageW(window, WM_COMMAND, MAKEWPARAM(win32::ControlId(Ctl::ExitItem), 0), 0);
            if (!Eventually([this] { return Ended(); })) {
                TerminateProcess(process_.hProcess, 1);
                WaitForSingleObject(process_.hProcess, 10000);
            }
        }
        CloseHandle(process_.hProcess);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    DWORD Pid() const { return process_.dwProcessId; }
    bool Ended() const { return !process_.hProcess || WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }
    bool EndedWell() const {
        DWORD code = 1;
        return Ended() && process_.hProcess && GetExitCodeProcess(process_.hProcess, &code) && code == 0;
    }
    HWND Window() const { return MainWindowOf(Pid()); }

private:
    PROCESS_INFORMATION process_{};
};

class SecondStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        root_ = TestFolder() + L"\\second-start";
        RemoveTree(root_);
        CreateDirectoryW(root_.c_str(), nullptr);
    }
    void TearDown() override { RemoveTree(root_); }

    // A copy of the program in a folder of its own, with a settings file beside it: loopback hosts, and
    // "最小化到托盘" ticked.
    std::wstring Copy(const std::wstring& name) {
        const std::wstring dir = root_ + L"\\" + name;
        CreateDirectoryW(dir.c_str(), nullptr);
        const std::wstring program = dir + L"\\tavro.exe";
        EXPECT_TRUE(CopyFileW(ProgramPath().c_str(), program.c_str(), FALSE));
        const char settings[] =
            "[config]\r\nyears=2024\r\nmonth=5\r\nday=3\r\nhour=14\r\nmin=5\r\n"
            "pinghost=127.0.0.1\r\ntimehost=127.0.0.1\r\nzxh=1\r\n";
        HANDLE file =
            CreateFileW((dir + L"\\config.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, settings, sizeof settings - 1, &written, nullptr));
        CloseHandle(file);
        return program;
    }
    const std::wstring& Root() const { return root_; }

private:
    static void RemoveTree(const std::wstring& dir) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring path = dir + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(path);
                } else {
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(dir.c_str());
    }

    std::wstring root_;
};

// A start while the copy for the same settings file runs hidden behind its tray icon: that copy's window comes back,
// and the start ends at once with 0, having shown nothing. The same file whatever way its folder is written.
TEST_F(SecondStart, ShowsTheRunningWindowAndEnds) {
    const struct {
        const char* name;
        std::wstring folder, secondAs;
    } rows[] = {
        {"the same path", L"Same", L"Same\\tavro.exe"},
        {"the folder written in other case", L"Cased", L"CASED\\TAVRO.EXE"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Started first(Copy(r.folder));
        ASSERT_TRUE(Eventually([&] { return Shown(first.Window()); })) << "the first start shows its window";
        PostMessageW(first.Window(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(Eventually([&] { return !Shown(first.Window()); })) << "hidden to the tray";

        Started second(Root() + L"\\" + r.secondAs);
        bool secondShown = false;
        EXPECT_TRUE(Eventually([&] {
            secondShown = secondShown || Shown(second.Window());
            return second.Ended();
        })) << "the second start ends";
        EXPECT_TRUE(second.EndedWell());
        EXPECT_FALSE(secondShown);
        EXPECT_TRUE(Eventually([&] { return Shown(first.Window()); })) << "the first's window is back";
        EXPECT_FALSE(first.Ended());
    }
}

// A copy in another folder has another settings file, and is another timer: both run, each with its window.
TEST_F(SecondStart, ACopyInAnotherFolderRunsBesideIt) {
    Started first(Copy(L"A"));
    Started second(Copy(L"B"));
    EXPECT_TRUE(Eventually([&] { return Shown(first.Window()) && Shown(second.Window()); }));
    EXPECT_FALSE(first.Ended());
    EXPECT_FALSE(second.Ended());
}

// Starts at the same moment (a double click taken twice) race for the settings file: one timer.
TEST_F(SecondStart, StartsAtTheSameMomentGiveOneTimer) {
    const std::wstring program = Copy(L"SameMoment");
    std::unique_ptr<Started> starts[3];
    for (auto& s : starts) s = std::make_unique<Started>(program);
    ASSERT_TRUE(Eventually([&] {
        int ended = 0;
        for (auto& s : starts) ended += s->Ended() ? 1 : 0;
        return ended >= 2;
    }));
    int running = 0;
    for (auto& s : starts) {
        if (s->Ended()) {
            EXPECT_TRUE(s->EndedWell());
        } else {
            ++running;
            EXPECT_TRUE(Eventually([&] { return Shown(s->Window()); }));
        }
    }
    EXPECT_EQ(running, 1);
}

}  // namespace
}  // namespace tavro::test
