// The three timers: each ticks on whole seconds (just after the second turns), through the gate to its handler.
#include <algorithm>

#include "app/routes.h"
#include "platform/win32/app/main_window.h"

namespace tavro::win32 {
namespace {

// Timer ticks come this long after the whole second, so that a clock read in the tick is surely in the new second
// even where the system clock advances in steps of about 16 ms.
constexpr int kTickMargin = 30;

Ctl TimerOfId(UINT_PTR id) {
    switch (id) {
        case 1:
            return Ctl::时钟定时;
        case 2:
            return Ctl::时钟提示;
        case 3:
            return Ctl::时钟当前时间;
        default:
            return Ctl::Count;
    }
}

// The local clock's second counted from 1601, for telling whether two ticks fell into the same second.
std::int64_t LocalSecond() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ft;
    SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    return static_cast<std::int64_t>(u.QuadPart / 10000000ULL);
}

}  // namespace

UINT_PTR TimerId(Ctl timer) {
    switch (timer) {
        case Ctl::时钟定时:
            return 1;
        case Ctl::时钟提示:
            return 2;
        case Ctl::时钟当前时间:
            return 3;
        default:
            return 0;
    }
}

MainWindow::TimerSlot* MainWindow::TimerOf(Ctl timer) {
    const UINT_PTR id = TimerId(timer);
    return id ? &timers_[id - 1] : nullptr;
}

void MainWindow::ArmTimer(Ctl timer, bool first) {
    TimerSlot* t = TimerOf(timer);
    if (!t || !hwnd_) return;
    const UINT_PTR id = TimerId(timer);
    if (t->period <= 0) {
        KillTimer(hwnd_, id + kOwnTickOffset);
        return;
    }
    std::int64_t delay = t->period;
    if (t->period % 1000 == 0) {
        // Keep the ticks just after the whole second, so a clock shown every second never skips or repeats one.
        SYSTEMTIME now;
        GetLocalTime(&now);
        delay = t->period - now.wMilliseconds + kTickMargin;
        // A timer just started first ticks about one period later, not within a few milliseconds.
        if (first && delay < t->period / 2) delay += 1000;
    }
    SetTimer(hwnd_, id + kOwnTickOffset, static_cast<UINT>(std::min<std::int64_t>(delay, 0x7FFFFFFF)), nullptr);
}

void MainWindow::Tick(UINT_PTR id, bool byHand) {
    const Ctl timer = TimerOfId(id);
    TimerSlot* t = TimerOf(timer);
    if (!t) return;
    if (t->period <= 0) {
        if (!byHand) KillTimer(hwnd_, id + kOwnTickOffset);
        return;
    }
    if (!byHand) {
        // One shot at a time: the next is armed once this tick has been handled, from the second it falls in.
        KillTimer(hwnd_, id + kOwnTickOffset);
        const std::int64_t second = LocalSecond();
        if (t->period % 1000 == 0 && second == t->lastSecond) {
            ArmTimer(timer, false);  // came early, still in the second already handled
            return;
        }
        t->lastSecond = second;
    }
    gate_.Tick(timer, TickHandler(timer));
    if (!byHand) ArmTimer(timer, false);
}

}  // namespace tavro::win32
