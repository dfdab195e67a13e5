#include "app/routes.h"

#include "app/lifecycle.h"
#include "scheduler/scheduler.h"
#include "settings/settings.h"
#include "ui/clock.h"

namespace tavro {

EventGate::Handler ClickHandler(Ctl c) {
    switch (c) {
        case Ctl::按钮保存:
            return &SaveSettings;
        case Ctl::按钮3:
            return &FillTargetWithNow;
        case Ctl::按钮1:
            return &BrowseTaskFile;
        case Ctl::选择框7:
            return &ShowAdvancedNotice;
        case Ctl::菜单选项:
            return &ShowMainWindow;
        default:
            return nullptr;
    }
}

EventGate::Handler TickHandler(Ctl timer) {
    switch (timer) {
        case Ctl::时钟定时:
            return &CheckSchedule;
        case Ctl::时钟提示:
            return &ShowReminderBalloon;
        default:
            return &ClockTick;
    }
}

}  // namespace tavro
