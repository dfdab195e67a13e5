// The live clock on the bottom line and the computer information panel.
#pragma once

#include "core/ports.h"

namespace tavro {

void FillComputerInfo(Context& ctx);
void ClockTick(Context& ctx);  // tick of ClockTimer
void UpdateWeekdayName(Context& ctx);

}  // namespace tavro
