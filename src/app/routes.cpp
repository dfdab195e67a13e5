#include "app/routes.h"

#include "app/lifecycle.h"
#include "app/save_restore.h"
#include "scheduler/scheduler.h"
#include "ui/clock.h"

namespace tavro {

EventGate::Handler ClickHandler(Ctl c) {
    switch (c) {
        case Ctl::SaveButton:
            return &SaveSettings;
        case Ctl::NowButton:
            return &FillTargetWithNow;
        case Ctl::BrowseButton:
            return &BrowseTaskFile;
        case Ctl::Reminder:
            return &ShowAdvancedNotice;
        case Ctl::ShowItem:
            return &ShowMainWindow;
        default:
            return nullptr;
    }
}

EventGate::Handler TickHandler(Ctl timer) {
    switch (timer) {
        case Ctl::ScheduleTimer:
            return &CheckSchedule;
        case Ctl::ReminderTimer:
            return &ShowReminderBalloon;
        default:
            return &ClockTick;
    }
}

}  // namespace tavro
