// The schedule check, what it carries out at the target minute, and the advance reminder.
#pragma once

#include "core/ports.h"

namespace tavro {

void CheckSchedule(Context& ctx);  // tick of ScheduleTimer
void RunPowerAction(Context& ctx);
void RunScheduledTask(Context& ctx);
void UpdateTaskPrompt(Context& ctx);  // an item of TaskKind selected
void BrowseTaskFile(Context& ctx);    // ">>"

void ComputeReminderDifference(Context& ctx);
void ShowReminderBalloon(Context& ctx);  // tick of ReminderTimer
void ShowAdvancedNotice(Context& ctx);   // Reminder clicked, 高级(A) pressed

}  // namespace tavro
