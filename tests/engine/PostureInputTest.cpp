/*
 * Checks how stored calibration values and live head samples become the one pitch that the
 * detector judges. Settings are read into a PostureCalibration, which leaves out broken vectors; a
 * PostureInputResolver then takes samples one by one, decides whether the head is moving, picks
 * the upright or reclined context and measures the drop from it. The resolver remembers the last
 * gravity, the context and the margin earned from dips, so its tests build a fresh one per table
 * row.
 */
#include "app/engine/PostureInput.h"
#include "app/model/AppSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace stelvane {
namespace {

constexpr double degree = std::numbers::pi / 180.0;
// Calibrations 0.4 rad either side of level, so a level head is exactly as far from both.
constexpr double side = 0.4;

// Gravity of a head turned `theta` radians about the x axis from level.
GravityVector turned(double theta)
{
    // These vectors have length 1 and lie in the y-z plane, so the angle between two of them is
    // the difference of their arguments: turned(0.3) is 0.1 rad from turned(0.4) and 0.7 from
    // turned(-0.4).
    return GravityVector{0.0, std::sin(theta), -std::cos(theta)};
}

// A level head rotated sideways so that it is `angle` away from both calibrations.
GravityVector awayFromBoth(double angle)
{
    // The dot product with either calibration is cos(phi) · cos(side) and has to equal cos(angle).
    // For 59 degrees that is acos(0.515 / 0.921), about 56 degrees sideways. An angle smaller than
    // side would push the ratio above 1, and acos would return NaN.
    const double phi = std::acos(std::cos(angle) / std::cos(side));
    return GravityVector{std::sin(phi), 0.0, -std::cos(phi)};
}

PitchSample sampleAt(double t, double pitch, GravityVector gravity)
{
    return PitchSample{
        .pitch = pitch, .gravityX = gravity.x, .gravityY = gravity.y, .gravityZ = gravity.z, .timestamp = t};
}

PostureCalibration calibration(bool upright, bool reclined, std::optional<double> baseline)
{
    return PostureCalibration{
        .upright = upright ? std::optional(turned(-side)) : std::nullopt,
        .reclined = reclined ? std::optional(turned(side)) : std::nullopt,
        .baselinePitch = baseline,
    };
}

TEST(PostureCalibration, OnlyUsableStoredValuesCalibrate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The stored pitch is the detector's baseline only while no usable gravity vector exists. With
    // a vector the resolver already hands over a drop, so the detector has to measure from 0.0;
    // using 0.1 as well would subtract a baseline twice.
    const struct {
        const char* name;
        std::optional<double> baseline;
        std::optional<QList<double>> upright;
        std::optional<QList<double>> reclined;
        bool calibrated;
        bool usesGravity;
        double detectorBaseline;
        QStringList unusable;
    } rows[] = {
        {"pitch only", 0.1, std::nullopt, std::nullopt, true, false, 0.1, {}},
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt, false, false, 0.0, {}},
        {"upright gravity", 0.1, QList<double>{0, 0, -1}, std::nullopt, true, true, 0.0, {}},
        {"both gravities", std::nullopt, QList<double>{0, 0, -1}, QList<double>{0, 0.7, -0.7}, true, true, 0.0, {}},
        // A broken vector is left out; what is usable beside it still calibrates.
        {"two numbers beside a baseline", 0.1, QList<double>{0, -1}, std::nullopt, true, false, 0.1,
            {QStringLiteral("upright gravity")}},
        {"four numbers beside a vector", std::nullopt, QList<double>{0, 0, -1}, QList<double>{0, 0, -1, 0}, true, true,
            0.0, {QStringLiteral("reclined gravity")}},
        {"no direction", std::nullopt, QList<double>{0, 0, 0}, std::nullopt, false, false, 0.0,
            {QStringLiteral("upright gravity")}},
        {"nothing finite", nan, QList<double>{0, nan, -1}, std::nullopt, false, false, 0.0,
            {QStringLiteral("baseline pitch"), QStringLiteral("upright gravity")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AppSettings settings;
        settings.baselinePitch = row.baseline;
        settings.uprightGravity = row.upright;
        settings.reclinedGravity = row.reclined;
        const PostureCalibration read = PostureCalibration::from(settings);
        EXPECT_EQ(read.isCalibrated(), row.calibrated);
        EXPECT_EQ(read.usesGravity(), row.usesGravity);
        EXPECT_EQ(read.detectorBaseline(), row.detectorBaseline);
        // Whole lists are compared, so the order of the names counts too: baseline pitch before
        // upright gravity.
        EXPECT_EQ(PostureCalibration::unusable(settings), row.unusable);
    }
}

struct ContextRow {
    const char* name;
    PostureCalibration calibration;
    // A sample before the one judged, to set the context it may keep.
    std::optional<GravityVector> before;
    double pitch;
    GravityVector live;
    PostureContext context;
    double resolved;
};

TEST(PostureInputResolver, MarginsAreDegreesTimesPiOverOneHundredEighty)
{
    // EXPECT_EQ compares doubles exactly, so a different order of multiplying and dividing could
    // already fail in the last digit.
    EXPECT_EQ(PostureInputResolver::reclinedExtraMargin, 0.10471975511965977);
    EXPECT_EQ(PostureInputResolver::adaptiveMarginStep, 0.03490658503988659);
    EXPECT_EQ(PostureInputResolver::adaptiveMarginCap, 0.13962634015954636);
}

TEST(PostureInputResolver, PicksTheNearerCalibrationWithinSixtyDegrees)
{
    // In the upright context the drop is pitch minus baseline if there is one (0.3 - 0.05 = 0.25),
    // otherwise the angle to the calibration (0.4 for a level head). Reclined uses its angle: a
    // head at 0.3 is 0.1 from the vector at 0.4. The 59 degree row starts reclined and still ends
    // upright, because a tie within range goes upright. At 61 degrees neither is in range, so
    // reclined stays, yet the drop is measured from the baseline.
    const ContextRow rows[] = {
        {"tie goes upright", calibration(true, true, std::nullopt), std::nullopt, 0.3, turned(0.0),
            PostureContext::upright, side},
        {"upright measures from the baseline pitch", calibration(true, true, 0.05), std::nullopt, 0.3, turned(0.0),
            PostureContext::upright, 0.25},
        {"reclined measures the angle", calibration(true, true, 0.05), std::nullopt, 0.3, turned(0.3),
            PostureContext::reclined, 0.1},
        {"tie at 59 degrees", calibration(true, true, std::nullopt), turned(side), 0.3, awayFromBoth(59 * degree),
            PostureContext::upright, 59 * degree},
        {"beyond 60 degrees keeps the context", calibration(true, true, 0.05), turned(side), 0.3,
            awayFromBoth(61 * degree), PostureContext::reclined, 0.25},
        {"beyond 60 degrees without a baseline", calibration(true, false, std::nullopt), std::nullopt, 0.3, turned(1.2),
            PostureContext::upright, 1.2 + side},
        {"only reclined", calibration(false, true, std::nullopt), std::nullopt, 0.3, turned(0.5),
            PostureContext::reclined, 0.1},
        {"zero gravity judges the raw pitch", calibration(true, true, 0.05), turned(side), 0.3, GravityVector{},
            PostureContext::reclined, 0.3},
        // The detector then measures from the baseline itself.
        {"pitch mode judges the raw pitch", calibration(false, false, 0.05), std::nullopt, 0.3, turned(0.5),
            PostureContext::upright, 0.3},
    };
    for (const ContextRow& row : rows) {
        SCOPED_TRACE(row.name);
        PostureInputResolver resolver;
        resolver.setCalibration(row.calibration);
        double t = 100.0;
        if (row.before) {
            // In the rows that send it, this sample lies exactly on the reclined calibration and
            // so leaves the resolver in the reclined context.
            resolver.resolve(sampleAt(t, 0.3, *row.before), false);
            resolver.forgetMovement(); // the jump to the live gravity is not a head movement here
        }
        const auto input = resolver.resolve(sampleAt(t += 0.5, row.pitch, row.live), false);
        EXPECT_FALSE(input.moving);
        EXPECT_EQ(resolver.context(), row.context);
        EXPECT_NEAR(input.resolvedPitch, row.resolved, 1e-12);
        // The judged sample carries pitch and time but no gravity. Its pitch equals the resolved
        // one here because the adaptive flag is false, which keeps the extra six degrees out of
        // the reclined rows.
        EXPECT_EQ(input.judged, (PitchSample{.pitch = input.resolvedPitch, .timestamp = t}));
    }
}

TEST(PostureInputResolver, FastTurnsAreMovementNotPosture)
{
    // The turn divided by the gap decides: 0.6 rad in 1 s and 0.3 rad in 0.5 s are both 0.6 rad/s
    // and count as movement, while 0.4 rad/s does not. A gap of zero or less gives no usable rate
    // and has to come out as not moving.
    const struct {
        const char* name;
        double turn;
        double gap;
        bool moving;
    } rows[] = {
        {"fast", 0.6, 1.0, true},
        {"slow", 0.4, 1.0, false},
        {"fast over half a second", 0.3, 0.5, true},
        {"over a gap longer than 2 s", 1.0, 2.5, false},
        {"at the same time", 1.0, 0.0, false},
        {"backwards in time", 1.0, -1.0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PostureInputResolver resolver;
        resolver.setCalibration(calibration(true, false, std::nullopt));
        EXPECT_FALSE(resolver.resolve(sampleAt(10.0, 0.0, turned(0.0)), false).moving) << "nothing to compare with";
        EXPECT_EQ(resolver.resolve(sampleAt(10.0 + row.gap, 0.0, turned(row.turn)), false).moving, row.moving);
        // The next sample is measured from this one, moving or not.
        EXPECT_FALSE(resolver.resolve(sampleAt(11.0 + row.gap, 0.0, turned(row.turn)), false).moving);
    }

    // Zero gravity is never judged for movement, and a reload forgets the last gravity.
    PostureInputResolver resolver;
    resolver.setCalibration(calibration(true, false, std::nullopt));
    resolver.resolve(sampleAt(10.0, 0.0, turned(0.0)), false);
    EXPECT_FALSE(resolver.resolve(sampleAt(10.5, 0.0, GravityVector{}), false).moving);
    // Measured from the level head at 10.0, the next sample would have turned 1.0 rad in 1.0 s,
    // which is faster than the 0.6 rad/s that counts as movement above.
    resolver.forgetMovement();
    EXPECT_FALSE(resolver.resolve(sampleAt(11.0, 0.0, turned(1.0)), false).moving);
}

TEST(PostureInputResolver, MarginNeedsADeeperDropWithoutChangingTheResolvedPitch)
{
    // The margin is 2 degrees per dip up to 8, plus 6 when reclined: one dip while reclined gives
    // 2 + 6 = 8 degrees, and six dips while upright give 8 instead of 12. With the flag off both
    // parts are left out, even though three dips were noted.
    const struct {
        const char* name;
        bool adaptive;
        int dips;
        bool reclined;
        double margin;
    } rows[] = {
        {"none yet", true, 0, false, 0.0},
        {"two dips", true, 2, false, 4 * degree},
        {"capped at eight degrees", true, 6, false, 8 * degree},
        {"reclined adds six", true, 1, true, 8 * degree},
        {"reclined alone", true, 0, true, 6 * degree},
        {"off ignores both", false, 3, true, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PostureInputResolver resolver;
        resolver.setCalibration(calibration(!row.reclined, row.reclined, std::nullopt));
        for (int i = 0; i < row.dips; ++i) {
            resolver.noteOutcome(PostureState::suspectedBad, PostureState::good, false, true);
        }
        const GravityVector live = turned(row.reclined ? side + 0.2 : -side + 0.2);
        const auto input = resolver.resolve(sampleAt(5.0, 0.0, live), row.adaptive);
        EXPECT_NEAR(input.resolvedPitch, 0.2, 1e-12);
        // The margin is taken off the judged pitch, so the detector can keep its threshold and
        // still need a deeper drop to reach it. With 8 degrees off, a drop of 0.2 rad is judged as
        // about 0.06.
        EXPECT_NEAR(input.resolvedPitch - input.judged.pitch, row.margin, 1e-12);
    }
}

TEST(PostureInputResolver, OnlyADipThatEndsBySelfRaisesTheMargin)
{
    const struct {
        const char* name;
        PostureState previous;
        PostureState current;
        bool warning;
        bool adaptive;
        bool grows;
    } rows[] = {
        {"suspected back to good", PostureState::suspectedBad, PostureState::good, false, true, true},
        {"with a warning", PostureState::suspectedBad, PostureState::good, true, true, false},
        {"into bad", PostureState::suspectedBad, PostureState::bad, false, true, false},
        {"recovered from bad", PostureState::recovering, PostureState::good, false, true, false},
        {"adaptive off", PostureState::suspectedBad, PostureState::good, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PostureInputResolver resolver;
        resolver.noteOutcome(row.previous, row.current, row.warning, row.adaptive);
        EXPECT_EQ(resolver.adaptiveDipMargin(), row.grows ? 2 * degree : 0.0);
    }

    // A reload keeps the margin and the context; a new session clears both.
    PostureInputResolver resolver;
    resolver.setCalibration(calibration(true, true, std::nullopt));
    resolver.noteOutcome(PostureState::suspectedBad, PostureState::good, false, true);
    // A head at 0.3 is nearer to the reclined vector, which moves the context away from its
    // starting value. Without that, the checks below could not tell a kept context from a cleared
    // one.
    resolver.resolve(sampleAt(1.0, 0.0, turned(0.3)), true);
    ASSERT_EQ(resolver.context(), PostureContext::reclined);
    // The new calibration has no reclined vector, and the context still has to stay reclined until
    // a sample or reset() changes it.
    resolver.setCalibration(calibration(true, false, std::nullopt));
    resolver.forgetMovement();
    EXPECT_EQ(resolver.context(), PostureContext::reclined);
    EXPECT_EQ(resolver.adaptiveDipMargin(), 2 * degree);
    resolver.reset();
    EXPECT_EQ(resolver.context(), PostureContext::upright);
    EXPECT_EQ(resolver.adaptiveDipMargin(), 0.0);
}

} // namespace
} // namespace stelvane
