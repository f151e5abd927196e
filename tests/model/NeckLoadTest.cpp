/*
 * Checks the estimated neck load over the head's pitch: the values between the curve's points, the
 * limits at both ends, and a steady rise from one end to the other.
 */
#include "app/model/NeckLoad.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

using namespace stelvane;

namespace {
constexpr double degree = std::numbers::pi / 180.0;

struct Row {
    const char* name;
    double pitch;
    double kilograms;
};
} // namespace

TEST(NeckLoad, FollowsTheCurveBetweenItsPoints)
{
    // Between points spaced 15 degrees apart the load is linear, so 7.5 degrees gives the mean of
    // 5.4 and 12.2, which is 8.8.
    const Row rows[] = {
        {"level", 0.0, 5.4},
        {"half way to 15 degrees", 7.5 * degree, 8.8},
        {"15 degrees", std::numbers::pi / 12, 12.2},
        {"22.5 degrees", 22.5 * degree, 15.15},
        {"30 degrees", 30 * degree, 18.1},
        {"37.5 degrees", 37.5 * degree, 20.15},
        {"45 degrees", 45 * degree, 22.2},
        {"52.5 degrees", 52.5 * degree, 24.7},
        {"60 degrees", std::numbers::pi / 3, 27.2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(estimatedNeckLoadKg(row.pitch), row.kilograms, 1e-9);
    }
}

TEST(NeckLoad, ClampsToTheEndsExactly)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Outside 0 to 60 degrees the end values come back unchanged, which allows exact comparison
    // below. NaN counts as level. 1.0472 lies just above a third of pi.
    const Row rows[] = {
        {"zero", 0.0, 5.4},
        {"negative zero", -0.0, 5.4},
        {"head up", -0.3, 5.4},
        {"negative infinity", -inf, 5.4},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 5.4},
        {"just past 60 degrees", 1.0472, 27.2},
        {"straight down", std::numbers::pi / 2, 27.2},
        {"infinity", inf, 27.2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(estimatedNeckLoadKg(row.pitch), row.kilograms);
    }
    // The neutral constant must equal the load of a level head.
    EXPECT_EQ(neutralNeckLoadKg, 5.4);
}

TEST(NeckLoad, RisesContinuouslyUpTo60Degrees)
{
    double previous = estimatedNeckLoadKg(0.0);
    for (int tenth = 1; tenth <= 600; ++tenth) {
        const double load = estimatedNeckLoadKg(tenth * 0.1 * degree);
        SCOPED_TRACE(tenth);
        // Strictly greater, so a flat stretch between two points would fail too.
        EXPECT_GT(load, previous);
        // The steepest segment adds 6.8 kg over 15 degrees.
        EXPECT_LT(load - previous, 6.8 / 150 + 1e-9);
        previous = load;
    }
}
