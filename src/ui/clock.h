// The live clock on the bottom line and the computer information panel.
#pragma once

#include "core/ports.h"

namespace tavro {

void FillComputerInfo(Context& ctx);
void ClockTick(Context& ctx);  // tick of 时钟当前时间
void UpdateWeekdayName(Context& ctx);

}  // namespace tavro
