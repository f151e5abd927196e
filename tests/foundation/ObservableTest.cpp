/*
 * Fixes what counts as a change: sameValue compares, and assignIfChanged stores a differing value
 * and tells whether it did. NaN differs from itself, even inside an optional or a list.
 */
#include "app/foundation/Observable.h"

#include <gtest/gtest.h>

#include <limits>

using stelvane::assignIfChanged;
using stelvane::sameValue;

TEST(Observable, ChangeDetectionFollowsValueSemantics)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(sameValue(1.5, 1.5));
    EXPECT_FALSE(sameValue(nan, nan));
    EXPECT_FALSE(sameValue(nan, 1.0));

    EXPECT_TRUE(sameValue(std::optional<double>{}, std::optional<double>{}));
    // An empty optional is not the same as one holding zero.
    EXPECT_FALSE(sameValue(std::optional<double>{}, std::optional<double>{0.0}));
    EXPECT_FALSE(sameValue(std::optional<double>{nan}, std::optional<double>{nan}));

    EXPECT_TRUE(sameValue(QList<double>{1, 2}, QList<double>{1, 2}));
    EXPECT_FALSE(sameValue(QList<double>{1, nan}, QList<double>{1, nan}));
    EXPECT_FALSE(sameValue(std::vector<int>{1}, std::vector<int>{1, 2}));
}

TEST(Observable, AssignReportsOnlyRealChanges)
{
    double value = 1.0;
    EXPECT_FALSE(assignIfChanged(value, 1.0));
    EXPECT_TRUE(assignIfChanged(value, 2.0));
    EXPECT_EQ(value, 2.0);
    EXPECT_TRUE(assignIfChanged(value, std::numeric_limits<double>::quiet_NaN()));
    // The value is NaN already, yet storing NaN again still reports a change.
    EXPECT_TRUE(assignIfChanged(value, std::numeric_limits<double>::quiet_NaN()));

    std::optional<int> maybe;
    // Going from nothing to 0 is a change, which a test of the numbers alone would miss.
    EXPECT_TRUE(assignIfChanged(maybe, std::optional<int>{0}));
    EXPECT_FALSE(assignIfChanged(maybe, std::optional<int>{0}));
}
