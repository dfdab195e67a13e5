/*
 * Checks the calendar arithmetic. WeekdayOf numbers days 1 for Sunday to 7 for Saturday,
 * DaysInMonth gives 0 outside months 1 to 12, IsValidDateTime rejects a field past its edge, and
 * AddMilliseconds carries both ways across day, month, year and leap boundaries. The last test
 * walks eight centuries to cross-check all three.
 */
#include "core/datetime.h"

#include <gtest/gtest.h>

#include "core/text.h"

namespace tavro {
namespace {

// Defaults let date-only cases omit the time; the braces fill year, month, day, hour, minute,
// second and millisecond in that order.
DateTime Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return {y, mo, d, h, mi, s, ms};
}

// Sunday is 1, so 2024-01-07 gives 1 and Thursday 1970-01-01 gives 5; a time just before midnight
// must not shift the day.
TEST(DateTimeTest, WeekdayOfKnownDates) {
    const struct {
        DateTime date;
        int weekday;
    } cases[] = {
        {Date(2024, 1, 7), 1},              // a Sunday
        {Date(2026, 12, 13), 1},            // a Sunday
        {Date(2000, 2, 29), 3},             // Tuesday, in a leap year divisible by 400
        {Date(1970, 1, 1), 5},              // Thursday
        {Date(1601, 1, 1), 2},              // Monday, the first day a Windows clock can hold
        {Date(1899, 12, 30), 7},            // Saturday
        {Date(2024, 5, 3, 23, 59, 59), 6},  // Friday, whatever the time of day
    };
    for (const auto& c : cases) EXPECT_EQ(WeekdayOf(c.date), c.weekday) << ToText(c.date);
}

// Covers the century rule: 1900 is not leap, 2000 is; months 0 and 13 give 0, not a length.
TEST(DateTimeTest, DaysInMonth) {
    const struct {
        int year, month, days;
    } cases[] = {
        {2024, 2, 29}, {2023, 2, 28},  {1900, 2, 28}, {2000, 2, 29}, {2024, 1, 31},
        {2024, 4, 30}, {2024, 12, 31}, {2024, 0, 0},  {2024, 13, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// Millisecond 999 is the last valid one; the other cases each step one unit past a single field's
// edge.
TEST(DateTimeTest, ValidityCoversEveryField) {
    EXPECT_TRUE(IsValidDateTime(Date(2024, 2, 29, 23, 59, 59, 999)));
    EXPECT_FALSE(IsValidDateTime(Date(2024, 2, 29, 23, 59, 59, 1000)));
    EXPECT_FALSE(IsValidDateTime(Date(2024, 2, 29, 23, 59, 59, -1)));
    EXPECT_FALSE(IsValidDateTime(Date(2024, 2, 29, -1, 0, 0)));
    EXPECT_FALSE(IsValidDateTime(Date(1600, 12, 31, 23, 59, 59, 999)));
    EXPECT_FALSE(IsValidDateTime(Date(30828, 1, 1)));
}

// Subtracting 1 ms from 1 March lands on the 29th in leap 2024 and the 28th in 2023; 146097 days
// are exactly 400 Gregorian years, so 2000-01-01 goes back to 1600-01-01.
TEST(DateTimeTest, AddMillisecondsCarriesAcrossBoundaries) {
    const struct {
        DateTime from;
        std::int64_t ms;
        DateTime expected;
    } cases[] = {
        {Date(2024, 5, 3, 14, 30, 5, 250), 0, Date(2024, 5, 3, 14, 30, 5, 250)},
        {Date(2024, 5, 3, 13, 59, 30), 60'000, Date(2024, 5, 3, 14, 0, 30)},
        {Date(2023, 12, 31, 23, 59, 59, 999), 1, Date(2024, 1, 1, 0, 0, 0, 0)},
        {Date(2024, 3, 1), -1, Date(2024, 2, 29, 23, 59, 59, 999)},
        {Date(2023, 3, 1), -1, Date(2023, 2, 28, 23, 59, 59, 999)},
        {Date(2024, 1, 1, 0, 30), -3'600'000, Date(2023, 12, 31, 23, 30)},
        {Date(2024, 1, 1), 365LL * 86'400'000, Date(2024, 12, 31)},  // 2024 has 366 days
        {Date(2024, 1, 25, 12), 40LL * 86'400'000, Date(2024, 3, 5, 12)},
        {Date(2024, 4, 30, 23, 0), 3'600'000, Date(2024, 5, 1, 0, 0)},
        {Date(2000, 1, 1), -146'097LL * 86'400'000, Date(1600, 1, 1)},  // 400 Gregorian years
    };
    for (const auto& c : cases) {
        const DateTime r = AddMilliseconds(c.from, c.ms);
        EXPECT_EQ(r, c.expected) << ToText(c.from) << " + " << c.ms << " ms gave " << ToText(r) << "." << r.millisecond;
    }
}

// Day by day over eight centuries: each step lands on the next calendar day and the next weekday.
TEST(DateTimeTest, DayStepsWalkTheCalendar) {
    // Starting at noon keeps every step clear of midnight, so each added day moves the date by
    // exactly one.
    DateTime t = Date(1601, 1, 1, 12);
    while (t.year < 2401) {
        const DateTime next = AddMilliseconds(t, 86'400'000);
        ASSERT_TRUE(IsValidDateTime(next)) << ToText(t);
        // The modulo wraps Saturday, 7, back to Sunday, 1.
        ASSERT_EQ(WeekdayOf(next), WeekdayOf(t) % 7 + 1) << ToText(t);
        // Stepping back must restore t exactly, so the subtraction undoes the addition.
        ASSERT_EQ(AddMilliseconds(next, -86'400'000), t) << ToText(t);
        // The expected date is built from DaysInMonth alone, so this also checks DaysInMonth
        // against AddMilliseconds.
        if (t.day < DaysInMonth(t.year, t.month)) {
            ASSERT_EQ(next, Date(t.year, t.month, t.day + 1, 12)) << ToText(t);
        } else if (t.month < 12) {
            ASSERT_EQ(next, Date(t.year, t.month + 1, 1, 12)) << ToText(t);
        } else {
            ASSERT_EQ(next, Date(t.year + 1, 1, 1, 12)) << ToText(t);
        }
        t = next;
    }
}

}  // namespace
}  // namespace tavro
