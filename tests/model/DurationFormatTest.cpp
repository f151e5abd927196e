/*
 * Checks the compact and the clock form of a duration against tables of seconds and text,
 * including input that is not a usable duration.
 */
#include "app/model/DurationFormat.h"

#include <gtest/gtest.h>

#include <limits>

using stelvane::formatClock;
using stelvane::formatDuration;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

struct Row {
    double seconds;
    const char* text;
};

} // namespace

TEST(DurationFormat, CompactDurations)
{
    // Seconds are rounded first and then split, so 59.5 becomes 60 and reads 1m. From a minute up
    // the leftover seconds are dropped: 119 is still 1m. Negative, non-finite and huge values fall
    // back to 0m.
    const Row rows[] = {
        {0, "0m"},
        {0.4, "0m"},
        {0.5, "1s"},
        {40, "40s"},
        {59, "59s"},
        {59.5, "1m"},
        {60, "1m"},
        {119, "1m"},
        {3599, "59m"},
        {3599.5, "1h"},
        {3600, "1h"},
        {3659, "1h"},
        {3660, "1h 1m"},
        {3900, "1h 5m"},
        {86'400, "24h"},
        {-30, "0m"},
        {notANumber, "0m"},
        {infinity, "0m"},
        {-infinity, "0m"},
        {1e300, "0m"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(formatDuration(row.seconds), QString::fromLatin1(row.text));
    }
}

TEST(DurationFormat, ClockDurations)
{
    // Hours appear only from 3600 s on and have no upper width: 360,000 s is 100 hours.
    const Row rows[] = {
        {0, "0:00"},
        {5, "0:05"},
        {59, "0:59"},
        {60, "1:00"},
        {3599, "59:59"},
        {3599.5, "1:00:00"},
        {3661, "1:01:01"},
        {360'000, "100:00:00"},
        {-5, "0:00"},
        {notANumber, "0:00"},
        {infinity, "0:00"},
        {-1e300, "0:00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(formatClock(row.seconds), QString::fromLatin1(row.text));
    }
}
