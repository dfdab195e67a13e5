// Every control and unit of the main window, named by what it holds (the designer's name of each is a column of the
// layout table). Handlers reach controls only through these enumerators, so a misspelt name fails to compile
// instead of silently addressing nothing.
#pragma once

#include <cstddef>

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

enum class Prop { Visible, Text, Period, Position, FileName, TextColour, Ticked, SelectedIndex };

}  // namespace tavro
