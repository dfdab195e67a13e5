// The program-wide state, held for the whole run and released at the end.
#pragma once

#include <cstdint>
#include <string>

#include "core/datetime.h"

namespace tavro {

// Five texts: year, month, day, hour, minute. Made from a date-time they are decimal texts without leading
// zeros; read from the settings file or an edit box they are the texts as they stand.
struct TimeParts {
    std::string year;
    std::string month;
    std::string day;
    std::string hour;
    std::string minute;
};

struct ScheduleState {
    TimeParts target;   // as the last schedule tick read it from the settings file
    TimeParts current;  // the current time as the last schedule tick formed it
    std::string targetDigits;
    std::string currentDigits;
    std::int32_t reminderDifference = 0;
    DateTime resetTime;
    std::string weekdayName;
    std::string echoHost;  // the echo's host, read from the settings at the first clock tick
};

}  // namespace tavro
