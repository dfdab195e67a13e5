// Processor load from two readings of cumulative idle and total times.
#include "core/load.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(LoadMeter, LoadBetweenReadingsRoundedAndKeptWithin0To100) {
    struct Step {
        std::uint64_t idle, total;
        std::int64_t load;
    };
    const Step steps[] = {
        {500, 1000, 0},    // the first reading has nothing to compare with
        {575, 1100, 25},   // 75 of 100 idle
        {575, 1103, 100},  // nothing idle
        {578, 1106, 0},    // all idle
        {578, 1106, 0},    // no time passed
        {700, 1200, 0},    // idle grew faster than the total: a counter out of step, not a negative load
        {100, 1300, 0},    // idle went back (a reset counter)
        {133, 1400, 67},   // 33 of 100 idle: 67, rounded
    };
    LoadMeter meter;
    for (const Step& s : steps) EXPECT_EQ(meter.Next(s.idle, s.total), s.load) << s.idle << "/" << s.total;
}

}  // namespace
}  // namespace tavro
