#include "platform/win32/system/clock.h"
// After windows.h, which clock.h brings in.
#include <objbase.h>
#include <shellapi.h>

#include "app/waits.h"
#include "platform/win32/base/clock_change.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/base/system_dll.h"
#include "platform/win32/system/privilege.h"
#include "platform/win32/system/pump.h"
#include "platform/win32/system/verified_file.h"

namespace tavro::win32 {

SYSTEMTIME AsSystemTime(const DateTime& t) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDay = static_cast<WORD>(t.day);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    st.wMilliseconds = static_cast<WORD>(t.millisecond);
    return st;
}

DateTime WindowsLocalClock::Now() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return DateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

ClockAttempt WindowsLocalClock::Set(const DateTime& t) {
    if (!IsValidDateTime(t)) return ClockAttempt::Failed;
    const SYSTEMTIME st = AsSystemTime(t);
    // Off by default where the token holds it at all.
    sys::EnablePrivilege(SE_SYSTEMTIME_NAME);
    if (SetLocalTime(&st)) return ClockAttempt::Set;
    return GetLastError() == ERROR_PRIVILEGE_NOT_HELD ? ClockAttempt::NoRight : ClockAttempt::Failed;
}

std::optional<unsigned long> ConsentPromptStart::RunAndWait(const std::wstring& file, const std::wstring& parameters) {
    // The shell may hand a verb to its extensions, which want COM on the calling thread. ole32 is loaded with it.
    using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
    using CoUninitializeFn = void(WINAPI*)();
    static const auto coInitializeEx = SystemFunction<CoInitializeExFn>(L"ole32.dll", "CoInitializeEx");
    static const auto coUninitialize = SystemFunction<CoUninitializeFn>(L"ole32.dll", "CoUninitialize");
    const bool com = coInitializeEx && coUninitialize &&
                     SUCCEEDED(coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No error box of the shell's own: the program says what failed.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner_ ? owner_() : nullptr;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    std::optional<unsigned long> result;
    // A "no" at the consent prompt fails here with ERROR_CANCELLED.
    if (ShellExecuteExW(&info) && info.hProcess) {
        const OwnedHandle process(info.hProcess);
        DWORD code = 0;
        if (WaitForSingleObject(process.get(), INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process.get(), &code))
            result = code;
    }
    if (com) coUninitialize();
    return result;
}

Win32Clock::Win32Clock(LocalClock& local, ElevatedStart& elevated, std::wstring helperFile)
    : local_(local), elevated_(elevated), helperFile_(std::move(helperFile)) {}

bool Win32Clock::Set(const DateTime& t) {
    const ClockAttempt here = local_.Set(t);
    if (here != ClockAttempt::NoRight) return here == ClockAttempt::Set;
    return SetThroughHelper(t);
}

// User Account Control starts every program, an administrator's included, without the right to change the clock.
// Only this step asks for it: the helper, started with the consent prompt, moves the clock by the change taken here,
// just before the prompt, so that the seconds the user spends there are not lost. The window goes on painting and
// ticking while the prompt and the helper run, and takes no input meanwhile.
bool Win32Clock::SetThroughHelper(const DateTime& t) {
    if (!IsValidDateTime(t) || helperFile_.empty()) return false;
    const std::optional<std::int64_t> change = MillisecondsBetween(AsSystemTime(local_.Now()), AsSystemTime(t));
    // A change the helper would refuse is not worth the user's answer at the prompt.
    if (!change || *change > kMaxClockChangeMs || *change < -kMaxClockChangeMs) return false;
    // The user may write the program's folder, and so may every program the user runs: what the user allows at the
    // prompt must be the helper this build made, and stay it until Windows has started it. It is held until the
    // helper has ended, which is later than needed and harms nothing. A helper that fails the check is never started
    // and the clock is not set, which the user is told as for any failure.
    std::function<std::optional<unsigned long>()> run = [this, helper = helperFile_,
                                                         parameters = FormatClockChange(*change)]() {
        const std::optional<VerifiedFile> verified = VerifiedFile::Open(helper, kClockHelperSha256);
        if (!verified) return std::optional<unsigned long>();
        return elevated_.RunAndWait(verified->Path(), parameters);
    };
    const InputHold hold;
    const std::optional<std::optional<unsigned long>> exit = sys::RunWhilePumping(std::move(run));
    return exit && *exit && **exit == kClockChangeDone;
}

}  // namespace tavro::win32
