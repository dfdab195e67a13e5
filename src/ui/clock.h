// The live clock on the bottom line: the date, the time and the weekday, rewritten every second.
#pragma once

#include "core/ports.h"

namespace tavro {

// Tick of ClockTimer: the clock line, and the panel's facts that change while the program runs.
void ClockTick(Context& ctx);
void UpdateWeekdayName(Context& ctx);

}  // namespace tavro
