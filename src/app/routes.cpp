/*
 * Fixed tables give the handler for each click and each timer tick; lookups search them on every
 * call and return nullptr for anything unlisted.
 */
#include "app/routes.h"

#include "app/lifecycle.h"
#include "app/save_restore.h"
#include "scheduler/scheduler.h"
#include "ui/clock.h"

namespace tavro {
namespace {

struct Click {
    Ctl control;
    EventGate::Handler handler;
};

constexpr Click kClicks[] = {
    {Ctl::SaveButton, &SaveSettings},     {Ctl::NowButton, &FillTargetWithNow}, {Ctl::BrowseButton, &BrowseTaskFile},
    {Ctl::Reminder, &ShowAdvancedNotice}, {Ctl::ShowItem, &ShowMainWindow},
};

// In the order of kTimers.
constexpr EventGate::Handler kTicks[kTimerCount] = {&CheckSchedule, &ShowReminderBalloon, &ClockTick};

}  // namespace

// A linear search where the first matching entry wins; a control not in kClicks gets nullptr.
EventGate::Handler ClickHandler(Ctl c) {
    for (const Click& click : kClicks)
        if (click.control == c) return click.handler;
    return nullptr;
}

EventGate::Handler TickHandler(Ctl timer) {
    const std::size_t i = TimerIndex(timer);
    // An index that TimerIndex gives as kTimerCount or more means no timer, so it yields nullptr.
    return i < kTimerCount ? kTicks[i] : nullptr;
}

}  // namespace tavro
