// The schedule check, what it carries out at the target minute, and the advance reminder.
#pragma once

#include "core/ports.h"

namespace tavro {

void CheckSchedule(Context& ctx);  // tick of 时钟定时
void RunPowerAction(Context& ctx);
void RunScheduledTask(Context& ctx);
void UpdateTaskPrompt(Context& ctx);  // an item of 组合框1 selected
void BrowseTaskFile(Context& ctx);    // ">>"

void ComputeReminderDifference(Context& ctx);
void ShowReminderBalloon(Context& ctx);  // tick of 时钟提示
void ShowAdvancedNotice(Context& ctx);   // 选择框7 clicked, 高级(A) pressed

}  // namespace tavro
