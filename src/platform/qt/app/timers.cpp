// The three timers: each ticks on whole seconds (just after the second turns), through the gate to its handler.
#include <chrono>

#include "app/routes.h"
#include "app/ticks.h"
#include "platform/qt/app/main_window.h"

namespace tavro::qt {
namespace {

std::int64_t WallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

MainWindow::TimerSlot* MainWindow::TimerOf(Ctl timer) {
    const std::size_t i = TimerIndex(timer);
    return i < kTimerCount ? &timers_[i] : nullptr;
}

void MainWindow::ArmTimer(Ctl timer, bool first) {
    TimerSlot* t = TimerOf(timer);
    if (!t) return;
    if (PeriodOf(timer) <= 0 || Destroyed()) {
        t->timer.stop();
        return;
    }
    const TickTiming now = TimeTick(PeriodOf(timer), WallMs(), t->lastSecond, first);
    if (!t->timer.isSingleShot()) {
        // One shot at a time: the next is armed once this tick has been handled, from the second it falls in.
        t->timer.setSingleShot(true);
        t->timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&t->timer, &QTimer::timeout, this, [this, timer] { OwnTick(timer); });
    }
    t->timer.start(static_cast<int>(std::min<std::int64_t>(now.nextDelayMs, 0x7FFFFFFF)));
}

void MainWindow::OwnTick(Ctl timer) {
    TimerSlot* t = TimerOf(timer);
    if (!t || PeriodOf(timer) <= 0) return;
    const TickTiming arrived = TimeTick(PeriodOf(timer), WallMs(), t->lastSecond, false);
    if (!arrived.early) {
        t->lastSecond = arrived.second;
        Gate().Tick(timer, TickHandler(timer));
    }
    ArmTimer(timer, false);
}

}  // namespace tavro::qt
