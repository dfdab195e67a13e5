// The three timers: each ticks on whole seconds (just after the second turns), through the gate to its handler.
#include <algorithm>

#include "app/routes.h"
#include "app/ticks.h"
#include "platform/win32/app/main_window.h"

namespace tavro::win32 {
namespace {

// The system timers' ids: clear of the small numbers that a stray WM_TIMER is most likely to carry.
constexpr UINT_PTR kFirstTimerId = 0x101;

// The local clock in milliseconds from 1601.
std::int64_t LocalMs() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ft;
    SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    return static_cast<std::int64_t>(u.QuadPart / 10000ULL);
}

}  // namespace

UINT_PTR TimerId(Ctl timer) {
    const std::size_t i = TimerIndex(timer);
    return i < kTimerCount ? kFirstTimerId + i : 0;
}

Ctl TimerOfSystemId(UINT_PTR id) {
    return id >= kFirstTimerId && id - kFirstTimerId < kTimerCount ? kTimers[id - kFirstTimerId] : Ctl::Count;
}

MainWindow::TimerSlot* MainWindow::TimerOf(Ctl timer) {
    const std::size_t i = TimerIndex(timer);
    return i < kTimerCount ? &timers_[i] : nullptr;
}

void MainWindow::ArmTimer(Ctl timer, bool first) {
    TimerSlot* t = TimerOf(timer);
    if (!t || !hwnd_) return;
    const UINT_PTR id = TimerId(timer);
    const std::int64_t period = PeriodOf(timer);
    if (period <= 0) {
        KillTimer(hwnd_, id);
        t->armedMs = 0;
        return;
    }
    const TickTiming now = TimeTick(period, LocalMs(), t->lastSecond, first);
    t->armedMs = static_cast<UINT>(std::min<std::int64_t>(now.nextDelayMs, 0x7FFFFFFF));
    SetTimer(hwnd_, id, t->armedMs, nullptr);
}

void MainWindow::Tick(UINT_PTR id) {
    const Ctl timer = TimerOfSystemId(id);
    TimerSlot* t = TimerOf(timer);
    if (!t) return;
    if (PeriodOf(timer) <= 0) {
        KillTimer(hwnd_, id);
        t->armedMs = 0;
        return;
    }
    const TickTiming arrived = TimeTick(PeriodOf(timer), LocalMs(), t->lastSecond, false);
    if (arrived.early) {
        ArmTimer(timer, false);
        return;
    }
    t->lastSecond = arrived.second;
    Gate().Tick(timer, TickHandler(timer));
    const std::int64_t period = PeriodOf(timer);
    if (!hwnd_ || period <= 0) return;  // the window went, or the handler stopped its own timer

    // An idle program should not touch its timers every second: the system timer runs on, once a period, for as
    // long as its ticks keep falling just after the whole second, and is set again only when they drift away.
    if (arrived.onTime) {
        if (t->armedMs != static_cast<UINT>(period)) {
            t->armedMs = static_cast<UINT>(period);
            SetTimer(hwnd_, id, t->armedMs, nullptr);
        }
    } else {
        ArmTimer(timer, false);
    }
}

}  // namespace tavro::win32
