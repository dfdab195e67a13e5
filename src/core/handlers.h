// The system's handlers and procedures. Each reads the controls it needs at the moment it acts, through the
// window port, and keeps no copies.
#pragma once

#include <string>

#include "core/ports.h"

namespace tavro {

// Settings
std::string SettingsFilePath(Context& ctx);
void SaveSettings(Context& ctx);
void FillTargetWithNow(Context& ctx);
void InitMainWindow(Context& ctx);
void RestoreSettings(Context& ctx);
void WriteDefaultSettings(Context& ctx);

// Scheduler
void CheckSchedule(Context& ctx);
void RunPowerAction(Context& ctx);
void RunScheduledTask(Context& ctx);
void UpdateTaskPrompt(Context& ctx);
void BrowseTaskFile(Context& ctx);
void ComputeReminderDifference(Context& ctx);
void ShowReminderBalloon(Context& ctx);
void ShowAdvancedNotice(Context& ctx);

// Network time
void SyncNetworkTime(Context& ctx);

// Live clock and computer information
void FillComputerInfo(Context& ctx);
void ClockTick(Context& ctx);
void UpdateWeekdayName(Context& ctx);

// Window lifecycle. HandleCloseRequest returns false to refuse the close.
bool HandleCloseRequest(Context& ctx);
void ShowTrayMenu(Context& ctx);
void ShowMainWindow(Context& ctx);
void ExitProgram(Context& ctx);
void ReleaseState(ScheduleState& state);

}  // namespace tavro
