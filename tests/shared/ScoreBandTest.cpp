/*
 * Fixes the limits between score bands and the colour each band is drawn in. Fractional scores are
 * rounded to a whole number before the limits of 80 and 55 are applied, so a band always matches
 * the rounded score.
 */
#include "shared/ScoreBand.h"

#include <gtest/gtest.h>

#include <limits>

using namespace stelvane;

TEST(ScoreBand, BandsAndTheirColours)
{
    struct Row {
        const char* name;
        std::optional<double> score;
        ScoreBand expected;
    };
    // Only a missing score is absent. Not-a-number, infinity and 1e12, which doesn't fit a 32-bit
    // int, fall to low, although an ordinary 120 counts as good.
    const Row rows[] = {
        {"absent", std::nullopt, ScoreBand::absent},
        {"80", 80.0, ScoreBand::good},
        {"79.5 rounds up to green", 79.5, ScoreBand::good},
        {"79", 79.0, ScoreBand::fair},
        {"55", 55.0, ScoreBand::fair},
        {"54.9 rounds up to blue", 54.9, ScoreBand::fair},
        {"54.4 rounds down to amber", 54.4, ScoreBand::low},
        {"0", 0.0, ScoreBand::low},
        {"-3", -3.0, ScoreBand::low},
        {"over 100", 120.0, ScoreBand::good},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), ScoreBand::low},
        {"infinite", std::numeric_limits<double>::infinity(), ScoreBand::low},
        {"beyond int", 1e12, ScoreBand::low},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(scoreBandOfValue(row.score), row.expected);
    }
    EXPECT_EQ(scoreBand(std::optional<int>(80)), ScoreBand::good);
    EXPECT_EQ(scoreBand(std::optional<int>(54)), ScoreBand::low);
    EXPECT_EQ(scoreBand(std::optional<int>()), ScoreBand::absent);

    EXPECT_EQ(scoreBandColor(ScoreBand::absent), Color::secondaryLabel);
    EXPECT_EQ(scoreBandColor(ScoreBand::good), Color::goodGreen);
    // This band is checked once per scheme because its colour differs between light and dark.
    EXPECT_EQ(scoreBandColor(ScoreBand::fair).resolved(ColorScheme::light), QColor(0x2A, 0x7A, 0xB0));
    EXPECT_EQ(scoreBandColor(ScoreBand::fair).resolved(ColorScheme::dark), QColor(0x6C, 0xB8, 0xE6));
    EXPECT_EQ(scoreBandColor(ScoreBand::low), Color::cautionOrange);
}
