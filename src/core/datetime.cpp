/*
 * Converts between calendar fields and a count of days since 1970-01-01, so that validation,
 * weekdays and date arithmetic work in plain integers. AddMilliseconds folds the fields into days
 * plus milliseconds of the day, adds the offset and converts back through CivilFromDays. FloorDiv
 * and FloorMod keep negative counts on the right side of each boundary.
 */
#include "core/datetime.h"

#include <chrono>

namespace tavro {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Rounds towards negative infinity: FloorDiv(-1, 7) is 0 - 1 = -1, where plain division gives
    // 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
    // The result takes the divisor's sign: FloorMod(-1, 7) is -1 - (-1 * 7) = 6.
    return a - FloorDiv(a, b) * b;
}

bool IsLeapYear(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days since 1970-01-01 in the proleptic Gregorian calendar, for any year; month 1..12.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years are counted from March, so the leap day ends the year. For 1970-01-01, y becomes 1969,
    // era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;                                   // 0..399
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;  // 0..365
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // 0..146096
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    // Inverts DaysFromCivil: after the shift, day 0 is 0000-03-01, the first day of an era.
    z += 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // The corrections remove the leap days; the era's last day, doe 146096, gives (146096 - 100 +
    // 4 - 1) / 365 = 399, not 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // The month is still counted from March, so January and February take the following year back.
    y = yoe + era * 400 + (m <= 2);
}

}  // namespace

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range has 0 days, so IsValidDateTime rejects every day in it.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDateTime(const DateTime& t) {
    return t.year >= 1601 && t.year <= 30827 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
           t.second >= 0 && t.second <= 59 && t.millisecond >= 0 && t.millisecond <= 999;
}

int WeekdayOf(const DateTime& t) {
    // 1970-01-01 was a Thursday (5).
    const std::int64_t days = DaysFromCivil(t.year, t.month, t.day);
    // FloorMod keeps days before 1970 in range: 1969-12-31 is day -1, giving 3 + 1 = 4, a
    // Wednesday.
    return static_cast<int>(FloorMod(days + 4, 7)) + 1;
}

DateTime AddMilliseconds(const DateTime& t, std::int64_t ms) {
    // Months outside 1..12 are folded into the year first; every smaller field carries through the day count,
    // so the result is a proper calendar moment for any input fields. Days and the time of day are kept apart
    // so that no product can overflow.
    const std::int64_t monthIndex = static_cast<std::int64_t>(t.month) - 1;
    // Month 13 of 2023 gives monthIndex 12 and becomes January 2024; month 0 gives FloorDiv(-1,
    // 12) = -1 and becomes December of the year before.
    const std::int64_t year = static_cast<std::int64_t>(t.year) + FloorDiv(monthIndex, 12);
    const std::int64_t month = FloorMod(monthIndex, 12) + 1;
    std::int64_t days = DaysFromCivil(year, month, 1) + (static_cast<std::int64_t>(t.day) - 1);
    const std::int64_t timeOfDay = static_cast<std::int64_t>(t.hour) * 3'600'000 +
                                   static_cast<std::int64_t>(t.minute) * 60'000 +
                                   static_cast<std::int64_t>(t.second) * 1000 + t.millisecond;
    days += FloorDiv(timeOfDay, kMsPerDay) + FloorDiv(ms, kMsPerDay);
    std::int64_t rest = FloorMod(timeOfDay, kMsPerDay) + FloorMod(ms, kMsPerDay);  // 0 .. two days
    // For 23:00 plus two hours, rest is 82,800,000 + 7,200,000 = 90,000,000, which carries one day
    // and leaves 3,600,000, that is 01:00.
    days += rest / kMsPerDay;
    rest %= kMsPerDay;

    DateTime r;
    std::int64_t y;
    CivilFromDays(days, y, r.month, r.day);
    r.year = static_cast<int>(y);
    r.hour = static_cast<int>(rest / 3'600'000);
    r.minute = static_cast<int>(rest / 60'000 % 60);
    r.second = static_cast<int>(rest / 1000 % 60);
    r.millisecond = static_cast<int>(rest % 1000);
    return r;
}

std::int64_t SteadyClockMs() {
    using namespace std::chrono;
    // The steady clock's epoch is unspecified, so only differences between two readings mean
    // anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace tavro
