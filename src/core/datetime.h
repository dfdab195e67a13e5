// Local wall-clock date-times and the operations on them.
#pragma once

#include <cstdint>

namespace tavro {

struct DateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const DateTime& a, const DateTime& b) {
        return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
               a.second == b.second && a.millisecond == b.millisecond;
    }
    friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }
};

inline int YearOf(const DateTime& t) {
    return t.year;
}
inline int MonthOf(const DateTime& t) {
    return t.month;
}
inline int DayOf(const DateTime& t) {
    return t.day;
}
inline int HourOf(const DateTime& t) {
    return t.hour;
}
inline int MinuteOf(const DateTime& t) {
    return t.minute;
}

// 1 for Sunday up to 7 for Saturday.
int WeekdayOf(const DateTime& t);

int DaysInMonth(int year, int month);

// True when every field lies in its calendar range (year 1601..30827, the span a Windows clock can hold).
bool IsValidDateTime(const DateTime& t);

// The moment `ms` milliseconds later (or earlier when negative), carried through days, months and years.
DateTime AddMilliseconds(const DateTime& t, std::int64_t ms);

// Milliseconds of the one clock that never jumps: both programs' clocks tell it, and a fetched page is stamped with
// it where it arrives, so that the two can be compared.
std::int64_t SteadyClockMs();

}  // namespace tavro
