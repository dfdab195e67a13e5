// The three timers: each ticks on whole seconds (just after the second turns), through the gate to its handler.
#include <algorithm>
#include <iterator>

#include "app/routes.h"
#include "platform/win32/app/main_window.h"

namespace tavro::win32 {
namespace {

// Timer ticks come this long after the whole second, so that a clock read in the tick is surely in the new second
// even where the system clock advances in steps of about 16 ms.
constexpr int kTickMargin = 30;

// The system timers' ids: clear of the small numbers that a stray WM_TIMER is most likely to carry.
constexpr UINT_PTR kFirstTimerId = 0x101;
constexpr Ctl kTimers[] = {Ctl::时钟定时, Ctl::时钟提示, Ctl::时钟当前时间};

// How late after the whole second a tick may come before the timer is set again.
constexpr int kDrift = 200;

// The local clock's second counted from 1601, for telling whether two ticks fell into the same second.
std::int64_t LocalSecond(const SYSTEMTIME& now) {
    FILETIME ft;
    SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    return static_cast<std::int64_t>(u.QuadPart / 10000000ULL);
}

}  // namespace

UINT_PTR TimerId(Ctl timer) {
    for (std::size_t i = 0; i < std::size(kTimers); ++i)
        if (kTimers[i] == timer) return kFirstTimerId + i;
    return 0;
}

Ctl TimerOfSystemId(UINT_PTR id) {
    return id >= kFirstTimerId && id - kFirstTimerId < std::size(kTimers) ? kTimers[id - kFirstTimerId] : Ctl::Count;
}

MainWindow::TimerSlot* MainWindow::TimerOf(Ctl timer) {
    const UINT_PTR id = TimerId(timer);
    return id ? &timers_[id - kFirstTimerId] : nullptr;
}

void MainWindow::ArmTimer(Ctl timer, bool first) {
    TimerSlot* t = TimerOf(timer);
    if (!t || !hwnd_) return;
    const UINT_PTR id = TimerId(timer);
    if (t->period <= 0) {
        KillTimer(hwnd_, id);
        t->armedMs = 0;
        return;
    }
    std::int64_t delay = t->period;
    if (t->period % 1000 == 0) {
        // Ticks just after the whole second, so a clock shown every second never skips or repeats one.
        SYSTEMTIME now;
        GetLocalTime(&now);
        delay = t->period - now.wMilliseconds + kTickMargin;
        // A timer just started first ticks about one period later, not within a few milliseconds.
        if (first && delay < t->period / 2) delay += 1000;
    }
    t->armedMs = static_cast<UINT>(std::min<std::int64_t>(delay, 0x7FFFFFFF));
    SetTimer(hwnd_, id, t->armedMs, nullptr);
}

void MainWindow::Tick(UINT_PTR id) {
    const Ctl timer = TimerOfSystemId(id);
    TimerSlot* t = TimerOf(timer);
    if (!t) return;
    if (t->period <= 0) {
        KillTimer(hwnd_, id);
        t->armedMs = 0;
        return;
    }
    SYSTEMTIME arrived;
    GetLocalTime(&arrived);
    const std::int64_t second = LocalSecond(arrived);
    const bool wholeSeconds = t->period % 1000 == 0;
    if (wholeSeconds && second == t->lastSecond) {
        ArmTimer(timer, false);  // came early, still in the second already handled
        return;
    }
    t->lastSecond = second;
    gate_.Tick(timer, TickHandler(timer));
    if (!hwnd_ || t->period <= 0) return;  // the window went, or the handler stopped its own timer

    // An idle program should not touch its timers every second: the system timer runs on, once a period, for as
    // long as its ticks keep falling just after the whole second, and is set again only when they drift away.
    const bool onTime = arrived.wMilliseconds >= kTickMargin / 2 && arrived.wMilliseconds <= kTickMargin + kDrift;
    if (!wholeSeconds || onTime) {
        if (t->armedMs != static_cast<UINT>(t->period)) {
            t->armedMs = static_cast<UINT>(t->period);
            SetTimer(hwnd_, id, t->armedMs, nullptr);
        }
    } else {
        ArmTimer(timer, false);
    }
}

}  // namespace tavro::win32
