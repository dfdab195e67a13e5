// The services that act on this machine's processes, files, audio and facts, each on things the test made itself.
#include <gtest/gtest.h>

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <shellapi.h>
#include <mmsystem.h>
// clang-format on

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win32/base/system_dll.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/facts.h"
#include "platform/win32/system/programs.h"
#include "platform/win32/system/tray.h"

using namespace tavro::win32;
using Clock = std::chrono::steady_clock;

namespace {

std::wstring Directory(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring OwnDirectory() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return Directory(path);
}

// A fresh folder of this test's own under the temporary directory.
class Scratch {
public:
    explicit Scratch(const std::wstring& name) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"tavro-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
        Remove();  // left over by a run that was cut short
        CreateDirectoryW(root_.c_str(), nullptr);
    }
    ~Scratch() { Remove(); }
    void Remove() {
        std::wstring from = root_ + L'\0';
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NO_UI;
        SHFileOperationW(&op);
    }
    const std::wstring& root() const { return root_; }

private:
    std::wstring root_;
};

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for a file to appear. The helper renames its file into place once written, so a file that is there is whole.
bool AppearsWithin(const std::wstring& path, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        if (Exists(path)) return true;
        Sleep(50);
    }
    return Exists(path);
}

void PumpFor(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

std::string Utf8(const std::wstring& w) {
    return tavro::win32::Narrow(w);
}

// What the music device says of itself ("playing", "stopped", ...); "" when it is not open.
std::string MusicMode() {
    using SendStringFn = MCIERROR(WINAPI*)(LPCWSTR, LPWSTR, UINT, HWND);
    static const auto send = SystemFunction<SendStringFn>(L"winmm.dll", "mciSendStringW");
    wchar_t mode[64] = {};
    if (!send || send((std::wstring(L"status ") + kMusicAlias + L" mode").c_str(), mode, 64, nullptr) != 0) return {};
    return Narrow(mode);
}

}  // namespace

TEST(KillProcessByName, EndsTheChildItStartedByName) {
    const std::wstring sleeper = OwnDirectory() + L"\\tavro_test_sleeper.exe";
    ASSERT_TRUE(Exists(sleeper));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    std::wstring commandLine = L"\"" + sleeper + L"\"";
    ASSERT_TRUE(CreateProcessW(sleeper.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child));
    CloseHandle(child.hThread);
    Win32Programs programs;

    // Names that match nothing end nothing.
    for (const char* other : {"[输入定时结束的进程名]", "", "tavro_test_sleeper.ex", "sleeper"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(programs.EndProcesses(other));
        EXPECT_EQ(WaitForSingleObject(child.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    // Any case, with or without ".exe".
    EXPECT_TRUE(programs.EndProcesses("TAVRO_Test_Sleeper"));
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
    CloseHandle(child.hProcess);
}

TEST(RunProgram, APathWithBlanksStartsThatFileMinimisedWithoutWaiting) {
    // "dir with space.exe" beside "dir with space\" is what a bare command line would start instead.
    Scratch scratch(L"run");
    const std::wstring helper = OwnDirectory() + L"\\tavro_test_helper.exe";
    const std::wstring folder = scratch.root() + L"\\dir with space";
    const std::wstring target = folder + L"\\helper.exe";
    const std::wstring decoy = scratch.root() + L"\\dir.exe";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(helper.c_str(), target.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(helper.c_str(), decoy.c_str(), FALSE));

    const auto start = Clock::now();
    EXPECT_TRUE(Win32Programs().Run(Utf8(target)));
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);  // the helper lingers 2 s
    ASSERT_TRUE(AppearsWithin(target + L".ran", 10000));
    EXPECT_EQ(ReadAll(target + L".ran"), "show=" + std::to_string(SW_SHOWMINIMIZED));
    EXPECT_FALSE(Exists(decoy + L".ran"));
}

TEST(RunProgram, OtherTextsAreCommandLines) {
    Scratch scratch(L"cmdline");
    const std::wstring target = scratch.root() + L"\\named run.exe";
    ASSERT_TRUE(CopyFileW((OwnDirectory() + L"\\tavro_test_helper.exe").c_str(), target.c_str(), FALSE));
    Win32Programs programs;
    // A quoted path with an argument names no file, so it is a command line, started minimised all the same.
    EXPECT_TRUE(programs.Run("\"" + Utf8(target) + "\" --any"));
    ASSERT_TRUE(AppearsWithin(target + L".ran", 10000));
    EXPECT_EQ(ReadAll(target + L".ran"), "show=" + std::to_string(SW_SHOWMINIMIZED));

    EXPECT_FALSE(programs.Run(""));
    EXPECT_FALSE(programs.Run(Utf8(scratch.root() + L"\\missing.exe")));
    EXPECT_FALSE(programs.Run(Utf8(scratch.root())));  // a folder is no program
}

TEST(DeleteFile, RemovesTheFileOnce) {
    Scratch scratch(L"delete");
    const std::wstring file = scratch.root() + L"\\待删除 file.txt";
    std::ofstream(std::filesystem::path(file)) << "x";
    ASSERT_TRUE(Exists(file));
    Win32Programs programs;
    EXPECT_TRUE(programs.RemoveFile(Utf8(file)));
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(programs.RemoveFile(Utf8(file)));
    EXPECT_FALSE(programs.RemoveFile(""));
    EXPECT_FALSE(programs.RemoveFile(Utf8(scratch.root())));  // folders stay
    EXPECT_TRUE(Exists(scratch.root()));
}

TEST(PlayMusic, LoopsUntilStopped) {
    const std::wstring mp3 = OwnDirectory() + L"\\silence.mp3";  // about a second long
    ASSERT_TRUE(Exists(mp3));
    Win32Programs programs;
    ASSERT_TRUE(programs.PlayMusic(Utf8(mp3)));
    EXPECT_EQ(MusicMode(), "playing");
    PumpFor(3500);  // three times the length: still playing only if it started over
    EXPECT_EQ(MusicMode(), "playing");
    programs.StopMusic();
    EXPECT_EQ(MusicMode(), "");

    EXPECT_FALSE(programs.PlayMusic(Utf8(OwnDirectory() + L"\\missing.mp3")));
    EXPECT_FALSE(programs.PlayMusic("C:\\a\" alias x.mp3"));
    EXPECT_FALSE(programs.PlayMusic(""));
}

TEST(ComputerFacts, ArePlausible) {
    Win32Facts facts;
    // The first asking of each takes what a thread read from when the facts were made; a second reads afresh.
    const std::string name = facts.ComputerName(), processor = facts.ProcessorName();
    const std::int64_t mb = facts.MemorySizeMB();
    const std::string ip = facts.LocalIpAddress();
    EXPECT_EQ(facts.ComputerName(), name);
    EXPECT_EQ(facts.ProcessorName(), processor);
    EXPECT_EQ(facts.MemorySizeMB(), mb);
    EXPECT_EQ(facts.LocalIpAddress(), ip);
    EXPECT_FALSE(name.empty());
    EXPECT_FALSE(processor.empty());
    EXPECT_GT(mb, 16);
    EXPECT_LT(mb, 64 * 1024 * 1024);
    if (ip.empty()) {
        std::printf("no adapter that is up and not loopback has an IPv4 address\n");
    } else {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &parsed), 1) << ip;
        EXPECT_NE(ip.rfind("127.", 0), 0u) << ip;
    }
    EXPECT_EQ(facts.CpuUsage(), 0);  // the first reading has nothing to compare with
    for (int i = 0; i < 3; ++i) {
        const auto until = Clock::now() + std::chrono::milliseconds(200);
        volatile unsigned spin = 0;
        while (Clock::now() < until) spin = spin + 1;
        const std::int64_t load = facts.CpuUsage();
        EXPECT_GE(load, 0);
        EXPECT_LE(load, 100);
    }
}

namespace {
LRESULT CALLBACK PlainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}
}  // namespace

TEST(TrayBalloon, ShownOnTheTrayIconWithOverlongTextsCut) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TavroBalloonTest";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ShellNotificationArea tray;
    // Before the tray icon exists there is nothing to show a balloon at.
    EXPECT_FALSE(tray.ShowBalloon(window, "提示", "text"));

    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = kTrayIconId;
    icon.uFlags = NIF_ICON | NIF_TIP;
    icon.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    if (!Shell_NotifyIconW(NIM_ADD, &icon)) {
        DestroyWindow(window);
        GTEST_SKIP() << "this session has no tray to add an icon to";
    }
    EXPECT_TRUE(tray.ShowBalloon(window, "提示", "定时关机：2026年12月13日"));
    // The title holds 63 characters; the 63rd and 64th here are one character (a surrogate pair), cut whole.
    const std::string longTitle = std::string(62, 'a') + "\xF0\x9F\x95\x92" + std::string(500, 'b');
    EXPECT_TRUE(tray.ShowBalloon(window, longTitle, std::string(5000, 'c')));
    Shell_NotifyIconW(NIM_DELETE, &icon);
    DestroyWindow(window);
}
