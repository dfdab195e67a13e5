// The Windows half of the bench's kill-during-Save runs (tests/win32/bench/kill_during_save.py holds the other):
// it drives the real tavro.exe from outside, as a user would, and says when to kill it. One driver serves every
// run, so that each run costs two starts of tavro.exe and no more.
//
//   bench_save_driver
//       reads one command a line on stdin, texts in UTF-8:
//   values\tYEAR\tMONTH\tDAY\tHOUR\tMINUTE\tPATH
//                          the values typed into the window before each Save; answers "ok"
//   save HOLD_MS FROM MS   waits for a fresh main window, types the values, clicks Save, presses OK on the
//                          confirmation HOLD_MS after it shows, and MS after the event FROM (click, box: the box
//                          seen, ok: OK pressed) prints "kill PHASE MS" (PHASE: before-box, box-open, after-ok,
//                          after-save; MS after the click) and waits for the process to be gone ("gone" or
//                          "alive"). Counting from the event keeps each part of Save its share of the kills when
//                          the machine's load stretches one part or another.
//   time HOLD_MS           the same without a kill, to the end of Save: prints "ready" once the values are typed
//                          and clicks at the next line on stdin; then prints "span BOX_MS OK_MS END_MS", the
//                          times after the click at which the box showed, OK was pressed and Save had returned;
//                          or "died PHASE MS" when the process was killed from outside meanwhile
//   quit                   waits for a fresh main window, chooses "退出" from its menu and waits for the process
//                          to end: "ended" or "alive"
// Anything that goes wrong is one line starting with "error".
//
//   bench_save_driver keep
//       does nothing until it is ended. Wine closes its desktop (and the process that draws it and the tray) a
//       moment after the last program on it has ended; while this runs, the desktop stays, so each program the
//       bench starts finds the same Wine and the bench's "nothing running" is a desktop with no program on it.
#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>

#include "core/texts.h"
#include "platform/win32/app/control_ids.h"

namespace {

using tavro::Ctl;
using tavro::win32::ControlId;

constexpr wchar_t kMainClass[] = L"TavroMainWindow";

double NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::wstring Wide(const char* utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring w(n > 0 ? static_cast<std::size_t>(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, w.data(), n);
    w.resize(std::wcslen(w.c_str()));
    return w;
}

void Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

struct Program {
    HWND window = nullptr;
    DWORD pid = 0;
    HANDLE process = nullptr;
    ~Program() {
        if (process) CloseHandle(process);
    }
};

bool Alive(HANDLE process) {
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

// The visible main window of a tavro.exe that is running now. A killed one's window can outlive it by a moment,
// and Wine reuses process ids, so a live process is asked for, not a new id.
bool WaitForProgram(Program& p, int timeoutMs) {
    const double until = NowMs() + timeoutMs;
    do {
        for (HWND w = FindWindowExW(nullptr, nullptr, kMainClass, nullptr); w;
             w = FindWindowExW(nullptr, w, kMainClass, nullptr)) {
            DWORD pid = 0;
            if (!IsWindowVisible(w) || !GetWindowThreadProcessId(w, &pid)) continue;
            HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
            if (!process) continue;
            if (Alive(process) && IsWindow(w)) {
                p.window = w;
                p.pid = pid;
                p.process = process;
                return true;
            }
            CloseHandle(process);
        }
        Sleep(10);
    } while (NowMs() < until);
    return false;
}

// The confirmation box of this process, once it shows.
HWND FindBox(DWORD pid) {
    static const std::wstring title = Wide(tavro::texts::kTitleHint);
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", title.c_str()); w;
         w = FindWindowExW(nullptr, w, L"#32770", title.c_str())) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

struct Values {
    std::wstring target[5];
    std::wstring path;
};

// One Save from the click on, watched from outside. The end of Save is when the window's thread takes a sent
// message again after the box has gone: nothing in Save after the box waits for messages.
enum class From { Click, Box, Ok };

void RunSave(const Values& values, double holdMs, From from, double killMs, bool kill) {
    Program p;
    if (!WaitForProgram(p, 20000)) {
        Say("error no main window\n");
        return;
    }
    const Ctl boxes[] = {Ctl::TargetYear, Ctl::TargetMonth, Ctl::TargetDay, Ctl::TargetHour, Ctl::TargetMinute};
    for (int i = 0; i < 5; ++i) {
        SendMessageW(GetDlgItem(p.window, ControlId(boxes[i])), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(values.target[i].c_str()));
    }
    SendMessageW(GetDlgItem(p.window, ControlId(Ctl::TaskPath)), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(values.path.c_str()));
    if (!kill) {
        // The caller may watch the writes from outside: it starts watching, then says when to click.
        Say("ready\n");
        char go[64];
        if (!std::fgets(go, sizeof go, stdin)) return;
    }

    std::atomic<double> endMs{-1};
    std::thread waiter;
    HWND box = nullptr;
    double boxMs = -1, okMs = -1;
    const double start = NowMs();
    PostMessageW(p.window, WM_COMMAND, MAKEWPARAM(ControlId(Ctl::SaveButton), BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(p.window, ControlId(Ctl::SaveButton))));
    double now = 0;
    // Where Save stood at a moment: the click not yet answered by the box, the box open, OK pressed and the box
    // gone, or Save returned.
    auto phase = [&] {
        return endMs >= 0 ? "after-save" : waiter.joinable() ? "after-ok" : box ? "box-open" : "before-box";
    };
    for (;;) {
        now = NowMs() - start;
        const double since = from == From::Click ? 0 : from == From::Box ? boxMs : okMs;
        if (kill && since >= 0 && now >= since + killMs) break;
        if (kill && now > 20000) break;  // the event never came: kill all the same, the caller sees the phase
        if (!kill && endMs >= 0) break;
        if (!kill && !Alive(p.process)) {
            // Killed from outside meanwhile (kill_during_save.py's kills inside a write).
            Say("died %s %.1f\n", phase(), now);
            break;
        }
        if (!kill && now > 20000) {
            Say("error Save did not end within 20 s\n");
            break;
        }
        if (!box) {
            if ((box = FindBox(p.pid))) boxMs = now;
        } else if (okMs < 0 && now >= boxMs + holdMs) {
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
            okMs = now;
        } else if (okMs >= 0 && !waiter.joinable() && !IsWindow(box)) {
            waiter = std::thread([&] {
                DWORD_PTR ignored;
                if (SendMessageTimeoutW(p.window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &ignored)) endMs = NowMs() - start;
            });
        }
        Sleep(1);
    }
    if (kill) {
        Say("kill %s %.1f\n", phase(), now);
        Say(WaitForSingleObject(p.process, 10000) == WAIT_OBJECT_0 ? "gone\n" : "alive\n");
    } else if (endMs >= 0) {
        Say("span %.1f %.1f %.1f\n", boxMs, okMs, static_cast<double>(endMs));
    }
    // A send to a window whose process is gone returns at once.
    if (waiter.joinable()) waiter.join();
}

void Quit() {
    Program p;
    if (!WaitForProgram(p, 20000)) {
        Say("error no main window\n");
        return;
    }
    // A menu choice: WM_COMMAND with the item's id and code 0.
    PostMessageW(p.window, WM_COMMAND, MAKEWPARAM(ControlId(Ctl::ExitItem), 0), 0);
    Say(WaitForSingleObject(p.process, 10000) == WAIT_OBJECT_0 ? "ended\n" : "alive\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wcscmp(argv[1], L"keep") == 0) {
        // Any window on the desktop, even a hidden message-only one, makes this process one of the desktop's.
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        Sleep(INFINITE);
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: bench_save_driver [keep]\n");
        return 2;
    }
    Values values;
    char line[1024];
    while (std::fgets(line, sizeof line, stdin)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        double a = 0, b = 0;
        char from[16] = {};
        if (std::strncmp(line, "values\t", 7) == 0) {
            // UTF-8 whatever the locale Wine runs in, which decides how a command line would be read.
            int field = 0;
            for (char* p = line + 7; p && field < 6; ++field) {
                char* tab = std::strchr(p, '\t');
                if (tab) *tab = '\0';
                (field < 5 ? values.target[field] : values.path) = Wide(p);
                p = tab ? tab + 1 : nullptr;
            }
            Say(field == 6 ? "ok\n" : "error six values expected\n");
        } else if (std::sscanf(line, "save %lf %15s %lf", &a, from, &b) == 3) {
            const From f = std::strcmp(from, "box") == 0  ? From::Box
                           : std::strcmp(from, "ok") == 0 ? From::Ok
                                                          : From::Click;
            RunSave(values, a, f, b, true);
        } else if (std::sscanf(line, "time %lf", &a) == 1) {
            RunSave(values, a, From::Click, 0, false);
        } else if (std::strcmp(line, "quit") == 0) {
            Quit();
        } else {
            Say("error unknown command\n");
        }
    }
    return 0;
}
