// Every control and unit of the main window, named by what it holds (the designer's name of each is a column of the
// layout table). Handlers reach controls only through these enumerators, so a misspelt name fails to compile
// instead of silently addressing nothing.
#pragma once

#include <cstddef>
#include <iterator>

namespace tavro {

enum class Ctl {
    MainWindow,  // the main window itself (Visible)
    // group boxes
    TaskGroup,
    OptionsGroup,
    InfoGroup,
    // in TaskGroup: target time, action and to-do task
    TimeIcon,
    TimeCaption,
    TargetYear,
    YearUnit,
    TargetMonth,
    MonthUnit,
    TargetDay,
    DayUnit,
    TargetHour,
    HourUnit,
    TargetMinute,
    MinuteUnit,
    NowButton,
    SaveButton,
    ActionIcon,
    ActionCaption,
    PowerOff,
    Restart,
    LogOff,
    Standby,
    DisplayOff,
    MonitorOff,
    TaskIcon,
    TaskCaption,
    TaskPath,
    BrowseButton,
    TaskKind,
    // in OptionsGroup: options
    AdvancedLink,
    StartWithSession,
    SyncTime,
    MinimiseToTray,
    Reminder,
    ReminderCaption,
    ReminderAmount,
    ReminderUnit,
    ReminderMode,
    // in InfoGroup: computer information
    InfoBackdrop,
    ComputerNameCaption,
    ComputerName,
    ProcessorName,
    ProcessorCaption,
    MemoryCaption,
    MemorySize,
    IpCaption,
    IpBackdrop,
    IpAddress,
    LatencyCaption,
    Latency,
    CpuLoadCaption,
    CpuLoadBar,
    // directly on the window
    SpareLabel,
    StatusBar,
    ClockCaption,
    ClockLine,
    PromoLabel,
    // units without a place on the screen
    ScheduleTimer,
    ReminderTimer,
    ClockTimer,
    OpenDialog,
    TrayIcon,
    FileMenu,
    ShowItem,
    ExitItem,
    Count
};

constexpr std::size_t kControlCount = static_cast<std::size_t>(Ctl::Count);

// The window's three timers, each with its place in this list.
constexpr Ctl kTimers[] = {Ctl::ScheduleTimer, Ctl::ReminderTimer, Ctl::ClockTimer};
constexpr std::size_t kTimerCount = std::size(kTimers);

// The timer's place in kTimers; kTimerCount for any other control.
constexpr std::size_t TimerIndex(Ctl timer) {
    for (std::size_t i = 0; i < kTimerCount; ++i)
        if (kTimers[i] == timer) return i;
    return kTimerCount;
}

enum class Prop { Visible, Text, Period, Position, FileName, TextColour, Ticked, SelectedIndex };

}  // namespace tavro
