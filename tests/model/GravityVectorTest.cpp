/*
 * Checks the angle between gravity vectors, the validity of pitch samples and the decoding of
 * sensitivity levels from raw text.
 */
#include "app/model/GravityVector.h"
#include "app/model/PitchSample.h"
#include "app/model/SensitivityLevel.h"

#include "app/foundation/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace stelvane;

TEST(GravityVector, AngleIsSymmetricBoundedAndZeroForDegenerateVectors)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        GravityVector a;
        GravityVector b;
        double expected;
    };
    // Length does not matter, so the vector of length 2 still gives a right angle. A vector with
    // almost no length or a non-finite component has no usable direction and yields 0 instead of
    // NaN.
    const Row rows[] = {
        {"same vector", {0.1, -0.7, 0.3}, {0.1, -0.7, 0.3}, 0.0},
        {"opposite", {0, 0, -1}, {0, 0, 1}, std::numbers::pi},
        {"right angle", {1, 0, 0}, {0, 2, 0}, std::numbers::pi / 2},
        {"zero vector", {0, 0, 0}, {0, 0, 1}, 0.0},
        {"tiny vector", {1e-10, 0, 0}, {0, 1, 0}, 0.0},
        {"infinite component", {inf, 0, 0}, {0, 1, 0}, 0.0},
        {"nan component", {nan, 0, 0}, {0, 1, 0}, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // acos amplifies the last bit of a dot product just below 1 to about 2e-8 rad.
        EXPECT_NEAR(row.a.angle(row.b), row.expected, 1e-7);
        // Swapping the vectors must not change the angle.
        EXPECT_NEAR(row.b.angle(row.a), row.expected, 1e-7);
    }
}

TEST(PitchSample, ValidityLooksOnlyAtPitchAndGravity)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaNs in the second, third and last fields are ignored; a NaN pitch or one infinite
    // gravity component is enough to reject a sample.
    EXPECT_TRUE((PitchSample{0.1, nan, nan, 0, 0, -1, nan}.isValid()));
    EXPECT_FALSE((PitchSample{nan, 0, 0, 0, 0, -1, 0}.isValid()));
    EXPECT_FALSE((PitchSample{0, 0, 0, 0, std::numeric_limits<double>::infinity(), -1, 0}.isValid()));
}

TEST(SensitivityLevel, DecodesOnlyLowerCaseRawValues)
{
    EXPECT_EQ(fromRaw<SensitivityLevel>(u"balanced"), SensitivityLevel::balanced);
    // Wrong case gives no value, both directly and through JSON, rather than a default level.
    EXPECT_FALSE(fromRaw<SensitivityLevel>(u"Balanced").has_value());
    EXPECT_FALSE(json::toEnum<SensitivityLevel>(QJsonValue(QStringLiteral("Balanced"))).has_value());
}
