/*
 * Checks the conversions from double to integers and to nanoseconds at their edges: halves, type
 * limits, infinities and NaN. A result that does not fit comes back as an empty optional, neither
 * clamped nor wrapped.
 */
#include "app/foundation/Rounding.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <limits>
#include <string>

using namespace stelvane;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// One value with its expected result in both widths; nullopt means it does not fit.
struct RoundingCase {
    const char* name;
    double value;
    std::optional<qint64> wide;
    std::optional<int> narrow;
};

} // namespace

TEST(Rounding, HalvesAwayFromZeroAndNothingOutOfRange)
{
    // The range is judged after rounding: 2147483647.5 becomes 2147483648, which fits qint64 but
    // not int. 0.49999999999999994 is the largest double below a half; adding 0.5 and taking the
    // floor would wrongly give 1.
    const RoundingCase rows[] = {
        {"half up", 2.5, 3, 3},
        {"half down", -2.5, -3, -3},
        {"just below half", 0.49999999999999994, 0, 0},
        {"int max", 2147483647.0, 2147483647, 2147483647},
        {"past int max", 2147483647.5, 2147483648, std::nullopt},
        {"int min", -2147483648.0, -2147483648, -2147483648},
        // 2^63 is the first double past qint64's range; the largest double below it fits.
        {"two to the 63", 9223372036854775808.0, std::nullopt, std::nullopt},
        {"below two to the 63", 9223372036854774784.0, 9223372036854774784, std::nullopt},
        {"minus two to the 63", -9223372036854775808.0, std::numeric_limits<qint64>::min(), std::nullopt},
        {"infinity", infinity, std::nullopt, std::nullopt},
        {"not a number", notANumber, std::nullopt, std::nullopt},
    };
    for (const RoundingCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(roundedInteger<qint64>(row.value), row.wide);
        EXPECT_EQ(roundedInteger<int>(row.value), row.narrow);
    }
}

TEST(Rounding, SecondsBecomeNanosecondsOnlyWhenTheyFit)
{
    using std::chrono::nanoseconds;
    // The limit is a signed 64-bit count of nanoseconds, about 9.22e18. Ninety years are
    // 2,840,184,000 seconds or 2.84e18 ns and fit; a thousand years are about 3.16e19. 4e-10
    // seconds are 0.4 ns, which rounds to 0.
    const struct {
        const char* name;
        double seconds;
        std::optional<nanoseconds> expected;
    } rows[] = {
        {"whole", 6.0, nanoseconds(6'000'000'000)},
        {"fraction", 1.25, nanoseconds(1'250'000'000)},
        {"below half a nanosecond", 4e-10, nanoseconds(0)},
        {"negative", -2.0, nanoseconds(-2'000'000'000)},
        // About 292 years fit; a thousand do not.
        {"ninety years", 90.0 * 365.25 * 86400.0, nanoseconds(2'840'184'000'000'000'000)},
        {"a thousand years", 1000.0 * 365.25 * 86400.0, std::nullopt},
        {"minus a thousand years", -1000.0 * 365.25 * 86400.0, std::nullopt},
        {"infinity", infinity, std::nullopt},
        {"not a number", notANumber, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(nanosecondsFromSeconds(row.seconds), row.expected);
    }
}
