// The computer's clock on Windows. Setting it is tried from this process first; where that lacks the right (a
// standard user's program, or any program that User Account Control started with a filtered token), the clock
// helper beside the program is started through the consent prompt to make the change.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "core/ports.h"

namespace tavro::win32 {

// How setting the clock from this process went: set, refused for want of the right to change it, or failed
// otherwise.
enum class ClockAttempt { Set, NoRight, Failed };

// The wall-clock time as Windows' clock calls take it.
SYSTEMTIME AsSystemTime(const DateTime& t);

// The local clock as this process reads and sets it.
class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual DateTime Now() = 0;
    virtual ClockAttempt Set(const DateTime& t) = 0;
};

// Windows' own: GetLocalTime, and SetLocalTime with the privilege enabled where the token holds it.
class WindowsLocalClock final : public LocalClock {
public:
    DateTime Now() override;
    ClockAttempt Set(const DateTime& t) override;
};

// Starting the clock helper as administrator.
class ElevatedStart {
public:
    virtual ~ElevatedStart() = default;
    // Starts `file` with `parameters` as administrator and waits for it to end: its exit code, or nothing when it
    // did not start (missing, or refused at the prompt). It blocks: it is called on a worker thread.
    virtual std::optional<unsigned long> RunAndWait(const std::wstring& file, const std::wstring& parameters) = 0;
};

// Through the shell's "runas" verb, whose consent prompt the window that `owner` gives owns.
class ConsentPromptStart final : public ElevatedStart {
public:
    explicit ConsentPromptStart(std::function<HWND()> owner) : owner_(std::move(owner)) {}
    std::optional<unsigned long> RunAndWait(const std::wstring& file, const std::wstring& parameters) override;

private:
    std::function<HWND()> owner_;
};

class Win32Clock final : public Clock {
public:
    // The two steps of setting the clock: from this process, and through `helperFile` started as administrator.
    // The program hands in Windows' own; a test hands in recorders.
    Win32Clock(LocalClock& local, ElevatedStart& elevated, std::wstring helperFile);

    DateTime Now() override { return local_.Now(); }
    std::int64_t MonotonicMs() override { return SteadyClockMs(); }
    bool Set(const DateTime& t) override;

private:
    bool SetThroughHelper(const DateTime& t);

    LocalClock& local_;
    ElevatedStart& elevated_;
    const std::wstring helperFile_;
};

}  // namespace tavro::win32
