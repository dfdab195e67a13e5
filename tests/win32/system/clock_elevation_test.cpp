// Setting the clock: tried from the program first, and only when that lacks the right, the helper beside the program
// started with the consent prompt, once it has been checked to be the helper this build made. Both steps are
// recorders here, so nothing reaches this machine's clock; the check is the real one, against the real helper copied
// beside this test program.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine_io.h"
#include "platform/win32/base/clock_change.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/clock.h"
#include "platform/win32/system/program_folder.h"
#include "platform/win32/system/verified_file.h"

namespace tavro::test {
namespace {

using win32::ClockAttempt;

constexpr DateTime kNow{2026, 12, 31, 23, 59, 30, 500};

struct Start {
    std::wstring file, parameters;
    DWORD thread;
};

// The helper beside this test program, as tavro.exe finds it beside itself.
std::wstring HelperBesideTheProgram() {
    return win32::Widen(win32::ProgramDirectory()) + L"\\" + win32::kClockHelperFile;
}

// This process's clock as the clock's first step sees it: at kNow, and setting it answers as the test says.
class RecordingLocalClock final : public win32::LocalClock {
public:
    ClockAttempt answer = ClockAttempt::NoRight;
    std::vector<DateTime> sets;
    DateTime Now() override { return kNow; }
    ClockAttempt Set(const DateTime& t) override {
        sets.push_back(t);
        return answer;
    }
};

// The elevated start of the clock's second step: recorded, and `during` run where the helper would run.
class RecordingStart final : public win32::ElevatedStart {
public:
    std::optional<unsigned long> exit = win32::kClockChangeDone;  // nothing: it did not start, as after a "no"
    std::vector<Start> starts;
    std::function<std::optional<unsigned long>(const std::wstring& file)> during;
    std::optional<unsigned long> RunAndWait(const std::wstring& file, const std::wstring& parameters) override {
        starts.push_back({file, parameters, GetCurrentThreadId()});
        return during ? during(file) : exit;
    }
};

class ClockElevation : public ::testing::Test {
protected:
    // The clock with this test's steps: its answer from setting the clock here, and its helper's exit code.
    win32::Win32Clock& Clock(ClockAttempt here, std::optional<unsigned long> helperExit,
                             const std::wstring& helper = HelperBesideTheProgram()) {
        local.answer = here;
        local.sets.clear();
        start.exit = helperExit;
        start.starts.clear();
        clock = std::make_unique<win32::Win32Clock>(local, start, helper);
        return *clock;
    }

    RecordingLocalClock local;
    RecordingStart start;
    std::unique_ptr<win32::Win32Clock> clock;
    std::vector<DateTime>& setHere = local.sets;
    std::vector<Start>& starts = start.starts;
};

TEST_F(ClockElevation, OnlyAWantOfTheRightStartsTheHelperAndItsAnswerDecides) {
    const DateTime target{2027, 1, 1, 0, 0, 1, 0};
    struct Case {
        const char* what;
        ClockAttempt here;
        std::optional<unsigned long> helperExit;
        bool set;
        bool helperStarted;
    } cases[] = {
        {"set from the program", ClockAttempt::Set, win32::kClockChangeDone, true, false},
        {"failed for another reason", ClockAttempt::Failed, win32::kClockChangeDone, false, false},
        {"no right, the helper sets it", ClockAttempt::NoRight, win32::kClockChangeDone, true, true},
        {"no right, refused at the prompt", ClockAttempt::NoRight, std::nullopt, false, true},
        {"no right, Windows refuses the helper too", ClockAttempt::NoRight, win32::kClockChangeNotSet, false, true},
        {"no right, the helper refuses its argument", ClockAttempt::NoRight, win32::kClockChangeRefused, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Clock(c.here, c.helperExit).Set(target), c.set);
        ASSERT_EQ(setHere.size(), 1u) << "always tried from the program first";
        EXPECT_EQ(setHere[0], target);
        EXPECT_EQ(starts.size(), c.helperStarted ? 1u : 0u);
    }
}

TEST_F(ClockElevation, TheHelperBesideTheProgramGetsTheChangeFromNowWithTheConsentPrompt) {
    struct Case {
        DateTime target;
        const wchar_t* change;
    } cases[] = {
        {{2027, 1, 1, 0, 1, 0, 750}, L"90250"},          // into the next year
        {{2026, 12, 31, 22, 59, 30, 500}, L"-3600000"},  // an hour back
        {{2026, 12, 31, 23, 59, 30, 500}, L"0"},
        {{2016, 12, 31, 23, 59, 30, 500}, L"-315532800000"},  // ten years back, two leap days among them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::Narrow(c.change));
        EXPECT_TRUE(Clock(ClockAttempt::NoRight, win32::kClockChangeDone).Set(c.target));
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].file, win32::Widen(win32::ProgramDirectory()) + L"\\tavro-setclock.exe");
        EXPECT_EQ(starts[0].parameters, c.change);
    }
}

TEST_F(ClockElevation, AChangeTheHelperWouldRefuseNeverReachesThePrompt) {
    for (const DateTime& target : {DateTime{2127, 12, 31, 23, 59, 30, 500}, DateTime{1925, 12, 31, 23, 59, 30, 500},
                                   DateTime{2026, 13, 1, 0, 0, 0, 0}, DateTime{2026, 2, 29, 0, 0, 0, 0}}) {
        SCOPED_TRACE(target.year);
        EXPECT_FALSE(Clock(ClockAttempt::NoRight, win32::kClockChangeDone).Set(target));
        EXPECT_TRUE(starts.empty());
    }
}

std::wstring OwnDirectory() {
    return win32::Widen(win32::ProgramDirectory());
}

// The helper this build made, as copied beside this test program.
std::string HelperBytes() {
    return ReadBytes(win32::Narrow(OwnDirectory() + L"\\" + win32::kClockHelperFile));
}

// Whether the two paths name one file.
bool SameFile(const std::wstring& a, const std::wstring& b) {
    auto identity = [](const std::wstring& path) -> std::optional<std::pair<DWORD, ULONGLONG>> {
        const win32::OwnedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
        BY_HANDLE_FILE_INFORMATION info;
        if (!file || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
        return std::make_pair(info.dwVolumeSerialNumber, ULONGLONG{info.nFileIndexHigh} << 32 | info.nFileIndexLow);
    };
    const auto first = identity(a);
    return first && first == identity(b);
}

// A folder of the test's own beside the test program, for what a test puts at the helper's name; removed with what
// it holds when the test ends, also from where a failed test may have moved it.
class ScratchFolder {
public:
    ScratchFolder() {
        static int made = 0;
        path_ = OwnDirectory() + L"\\helper-check-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++made);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() {
        Remove(path_);
        Remove(Moved());
    }
    const std::wstring& Path() const { return path_; }
    std::wstring File(const wchar_t* name) const { return path_ + L"\\" + name; }
    std::wstring Moved() const { return path_ + L"-moved"; }

private:
    static void Remove(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        const win32::OwnedSearch search(FindFirstFileW((folder + L"\\*").c_str(), &found));
        if (search) {
            do {
                const std::wstring path = folder + L"\\" + found.cFileName;
                const std::wstring name = found.cFileName;
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    DeleteFileW(path.c_str());
                } else if (name != L"." && name != L"..") {
                    RemoveDirectoryW(path.c_str());
                }
            } while (FindNextFileW(search.get(), &found));
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
};

TEST(ClockHelperCheck, FilesAreHashedWithSha256AndTheBuildCarriesTheHelpersDigest) {
    ScratchFolder folder;
    struct Case {
        const char* what;
        std::string bytes;
        const char* sha256;
    } cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Many times the size of one read.
        {"a million a's", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    auto hex = [](const win32::Sha256& digest) {
        std::string text;
        for (const std::uint8_t byte : digest) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", byte);
            text += two;
        }
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = folder.File(L"hashed.bin");
        WriteBytes(win32::Narrow(path), c.bytes);
        const win32::OwnedHandle file(
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        const std::optional<win32::Sha256> digest = win32::HashFile(file.get());
        ASSERT_TRUE(digest);
        EXPECT_EQ(hex(*digest), c.sha256);
    }

    const win32::OwnedHandle helper(CreateFileW((OwnDirectory() + L"\\" + win32::kClockHelperFile).c_str(),
                                                GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(helper) << "the helper is copied beside the test program";
    const std::optional<win32::Sha256> digest = win32::HashFile(helper.get());
    ASSERT_TRUE(digest);
    EXPECT_EQ(hex(*digest), hex(win32::kClockHelperSha256));
}

TEST_F(ClockElevation, OnlyTheHelperThisBuildMadeIsStartedAndOnlyWhileNobodyElseMayChangeIt) {
    const std::string real = HelperBytes();
    ASSERT_GT(real.size(), 1000u);
    std::string changed = real;
    changed[changed.size() / 2] ^= 0x01;
    // What each case puts at the helper's name, and a handle that another program holds on it meanwhile.
    using Setup = std::function<win32::OwnedHandle(const std::wstring& helper)>;
    auto write = [](std::string bytes) {
        return [bytes](const std::wstring& helper) {
            WriteBytes(win32::Narrow(helper), bytes);
            return win32::OwnedHandle();
        };
    };
    auto heldBy = [real](DWORD access) {
        return [real, access](const std::wstring& helper) {
            WriteBytes(win32::Narrow(helper), real);
            return win32::OwnedHandle(CreateFileW(helper.c_str(), access,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
        };
    };
    struct Case {
        const char* what;
        Setup setup;
        bool started;
    } cases[] = {
        {"the helper this build made", write(real), true},
        {"one byte changed", write(changed), false},
        {"one byte more", write(real + '\0'), false},
        {"one byte less", write(real.substr(0, real.size() - 1)), false},
        {"empty", write(""), false},
        {"missing", [](const std::wstring&) { return win32::OwnedHandle(); }, false},
        {"a folder by that name",
         [](const std::wstring& helper) {
             CreateDirectoryW(helper.c_str(), nullptr);
             return win32::OwnedHandle();
         },
         false},
        // Whoever holds it so could change it after the check.
        {"held open for writing by another program", heldBy(GENERIC_WRITE), false},
        {"held open for deleting by another program", heldBy(DELETE), false},
    };
    const DateTime target{2027, 1, 1, 0, 0, 1, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const std::wstring helper = folder.File(win32::kClockHelperFile);
        const win32::OwnedHandle held = c.setup(helper);
        EXPECT_EQ(Clock(ClockAttempt::NoRight, win32::kClockChangeDone, helper).Set(target), c.started);
        EXPECT_EQ(setHere.size(), 1u);
        ASSERT_EQ(starts.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_TRUE(SameFile(starts[0].file, helper));
        }
    }
}

// A link to the helper could be pointed elsewhere after the check: the helper is started by its own path instead.
TEST_F(ClockElevation, AHelperReachedThroughALinkIsStartedByItsOwnPath) {
    const std::wstring link = OwnDirectory() + L"\\tavro-setclock-link.exe";
    ASSERT_NE(GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES) << "the build links it beside the helper";
    EXPECT_TRUE(Clock(ClockAttempt::NoRight, win32::kClockChangeDone, link).Set(DateTime{2027, 1, 1, 0, 0, 1, 0}));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].file, OwnDirectory() + L"\\" + win32::kClockHelperFile);
}

// Another program of the user's tries to put something else in the helper's place while the consent prompt is up:
// each attempt fails, and what starts is the file that was checked.
TEST_F(ClockElevation, NothingCanChangeReplaceOrMoveTheHelperWhileItIsStarted) {
    ScratchFolder folder;
    const std::wstring helper = folder.File(win32::kClockHelperFile);
    const std::wstring decoy = folder.File(L"decoy.exe");
    const std::string real = HelperBytes();
    WriteBytes(win32::Narrow(helper), real);
    WriteBytes(win32::Narrow(decoy), "MZ and not the helper");

    struct Attempt {
        const char* what;
        bool succeeded;
    };
    std::vector<Attempt> attempts;
    std::wstring started;
    bool startedTheCopy = false;
    std::string startedBytes;
    start.during = [&](const std::wstring& file) {
        started = file;
        const win32::OwnedHandle writer(CreateFileW(helper.c_str(), GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, 0, nullptr));
        attempts.push_back({"open it for writing", writer.valid()});
        attempts.push_back({"copy another file over it", CopyFileW(decoy.c_str(), helper.c_str(), FALSE) != FALSE});
        attempts.push_back({"delete it", DeleteFileW(helper.c_str()) != FALSE});
        attempts.push_back({"rename it", MoveFileExW(helper.c_str(), folder.File(L"renamed.exe").c_str(), 0) != FALSE});
        attempts.push_back({"move another file onto its name",
                            MoveFileExW(decoy.c_str(), helper.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE});
        attempts.push_back(
            {"rename its folder", MoveFileExW(folder.Path().c_str(), folder.Moved().c_str(), 0) != FALSE});
        startedTheCopy = SameFile(file, helper);
        startedBytes = ReadBytes(win32::Narrow(file));
        return std::optional<unsigned long>(win32::kClockChangeDone);
    };
    EXPECT_TRUE(Clock(ClockAttempt::NoRight, win32::kClockChangeDone, helper).Set(DateTime{2027, 1, 1, 0, 0, 1, 0}));

    ASSERT_EQ(attempts.size(), 6u) << "the helper was never started";
    for (const Attempt& a : attempts) EXPECT_FALSE(a.succeeded) << a.what;
    EXPECT_TRUE(startedTheCopy) << win32::Narrow(started);
    EXPECT_TRUE(startedBytes == real) << "what starts is not the helper that was checked";
    // Let go once the helper has started: the user may update or remove it again.
    EXPECT_TRUE(DeleteFileW(helper.c_str()));
}

// A window of this thread, counting what reaches it.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        SetEvent(reinterpret_cast<HANDLE>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ClockElevation, TheWindowGoesOnHandlingItsMessagesWhileThePromptAndTheHelperRun) {
    const win32::OwnedHandle handled(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TavroClockWaitTest";
    RegisterClassW(&wc);
    HWND window =
        CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handled.get()));

    // The helper ends only once a message sent to the window meanwhile has been handled: a wait that held the
    // window's thread still would never see it (and fail after the bound).
    DWORD helperThread = 0;
    start.during = [&](const std::wstring&) {
        helperThread = GetCurrentThreadId();
        PostMessageW(window, WM_APP, 0, 0);
        const bool seen = WaitForSingleObject(handled.get(), 20000) == WAIT_OBJECT_0;
        return std::optional<unsigned long>(seen ? win32::kClockChangeDone : win32::kClockChangeNotSet);
    };
    EXPECT_TRUE(Clock(ClockAttempt::NoRight, win32::kClockChangeDone).Set(DateTime{2027, 1, 1, 0, 0, 0, 0}));
    EXPECT_NE(helperThread, GetCurrentThreadId()) << "the prompt and the wait run off the window's thread";
    DestroyWindow(window);
}

}  // namespace
}  // namespace tavro::test
