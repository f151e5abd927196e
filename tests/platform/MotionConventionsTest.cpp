/*
 * Checks the functions that turn tracker bytes and recording lines into motion readings, by direct
 * calls without a feed. A packet goes from decodeTrackerPacket through deviceMotionFromPose to
 * MotionManager::sampleFromReading; on that path degrees with looking up positive become radians
 * with looking down positive. Recording lines go through parseRecordingLine and
 * formatRecordingLine, which have to agree on one text format.
 */
#include "app/services/MotionManager.h"
#include "platform/motion/MotionRecording.h"
#include "platform/motion/TrackerPacket.h"
#include "tests/platform/TrackerPackets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace stelvane {
namespace {

using test::posePacket;
using test::trackerPacket;

constexpr double degree = std::numbers::pi / 180.0;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
const GravityVector levelGravity{0.0, 0.0, -1.0};

std::optional<TrackerPose> decode(const QByteArray& bytes)
{
    return decodeTrackerPacket(std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

// Takes a packet all the way to a sample. A refused packet fails the test but goes on as a default
// pose, since ASSERT cannot be used in a function that returns a value. The 7.5 is a marker time
// for the caller to look for.
PitchSample sampleForPacket(const QByteArray& bytes)
{
    const auto pose = decode(bytes);
    EXPECT_TRUE(pose.has_value());
    return MotionManager::sampleFromReading(deviceMotionFromPose(pose.value_or(TrackerPose{}), 7.5));
}

TEST(TrackerPacketTest, DecodesSixLittleEndianDoubles)
{
    // Six different values show up any two swapped fields, and all are exact in binary, so
    // EXPECT_EQ can compare them.
    const auto pose = decode(trackerPacket({1.5, -2.0, 3.25, 45.0, -30.0, 12.5}));
    ASSERT_TRUE(pose.has_value());
    EXPECT_EQ(pose->x, 1.5);
    EXPECT_EQ(pose->y, -2.0);
    EXPECT_EQ(pose->z, 3.25);
    EXPECT_EQ(pose->yaw, 45.0);
    EXPECT_EQ(pose->pitch, -30.0);
    EXPECT_EQ(pose->roll, 12.5);
}

TEST(TrackerPacketTest, DropsMalformedPackets)
{
    // A packet is six doubles of 8 bytes, 48 in all, so 47 and 49 bytes are the nearest wrong
    // sizes.
    const QByteArray good = posePacket(0.0, 10.0, 0.0);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"one byte short", good.first(47)},
        {"one byte long", good + '\0'},
        {"two poses", good + good},
        {"NaN position", trackerPacket({nan, 0, 0, 0, 0, 0})},
        {"infinite roll", trackerPacket({0, 0, 0, 0, 0, inf})},
        {"minus infinite pitch", trackerPacket({0, 0, 0, 0, -inf, 0})},
        {"pitch past a turn down", posePacket(0, -360.5, 0)},
        {"huge finite yaw", posePacket(1e300, 0, 0)},
        {"roll past a turn", posePacket(0, 0, 361)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(decode(row.bytes).has_value());
    }
    // Both ends count as valid: -360 and 360 pass here, while -360.5 and 361 are refused above.
    EXPECT_TRUE(decode(posePacket(-360, 360, 359.9)).has_value()) << "a full turn is still a pose";
}

TEST(HeadphoneConventionsTest, LookingDownGivesPositivePitchAndTiltedGravity)
{
    const struct {
        const char* name;
        double yaw, pitch, roll; // as the tracker sends them, degrees
        double expectedPitch; // the sample's, degrees, looking down positive
        double expectedGravityTilt; // degrees from a level head's gravity
    } cases[] = {
        {"level", 0, 0, 0, 0, 0},
        {"looking down 30", 0, -30, 0, 30, 30},
        {"looking down 30, turned", 70, -30, 0, 30, 30},
        {"looking up 15", 0, 15, 0, -15, 15},
        {"right ear down 20", 0, 0, 20, 0, 20},
        {"down 30 and ear down 20", 0, -30, 20, 30, std::acos(std::cos(30 * degree) * std::cos(20 * degree)) / degree},
    };
    // Only pitch changes sign on the way; yaw and roll keep theirs. In the last row the two tilts
    // combine to acos(cos 30 * cos 20), about 35.5 degrees, not 50.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const PitchSample sample = sampleForPacket(posePacket(row.yaw, row.pitch, row.roll));
        EXPECT_NEAR(sample.pitch, row.expectedPitch * degree, 1e-12);
        EXPECT_NEAR(sample.yaw, row.yaw * degree, 1e-12);
        EXPECT_NEAR(sample.roll, row.roll * degree, 1e-12);
        const GravityVector gravity{sample.gravityX, sample.gravityY, sample.gravityZ};
        EXPECT_NEAR(std::hypot(gravity.x, gravity.y, gravity.z), 1.0, 1e-12);
        // The angle has no sign: looking up 15 gives a tilt of 15, just as looking down 15 would.
        // The checks after the loop settle the direction.
        EXPECT_NEAR(gravity.angle(levelGravity), row.expectedGravityTilt * degree, 1e-9);
        EXPECT_EQ(sample.timestamp, 7.5);
    }

    // Which way gravity leans: towards the face looking down, towards the lower ear.
    EXPECT_GT(sampleForPacket(posePacket(0, -30, 0)).gravityY, 0.0);
    EXPECT_GT(sampleForPacket(posePacket(0, 0, 20)).gravityX, 0.0);
}

TEST(MotionRecordingTest, ParsesReadingsAndSkipsNotes)
{
    // The outer result is empty for a broken line, the inner one for a line without a reading,
    // hence two checks and a double dereference.
    const auto reading = parseRecordingLine("  -0.5 0.1\t0.02 0.01 0.479 -0.878 1000.25\n");
    ASSERT_TRUE(reading.has_value());
    ASSERT_TRUE(reading->has_value());
    EXPECT_EQ(**reading,
        (DeviceMotion{.attitude = {-0.5, 0.1, 0.02}, .gravity = {0.01, 0.479, -0.878}, .timestamp = 1000.25}));

    for (const char* note : {"", "\n", "   \n", "# pitch yaw roll\n"}) {
        SCOPED_TRACE(note);
        const auto parsed = parseRecordingLine(note);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_FALSE(parsed->has_value());
    }
    for (const char* broken : {"0 0 0 0 0 -1\n", "0 0 0 0 0 -1 1 2\n", "0 0 0 0 0 -1 nan\n", "inf 0 0 0 0 -1 1\n",
             "0 0 0 0 0 -1 1s\n", "0,0,0,0,0,-1,1\n",
             // finite but out of range: angles past a full turn, gravity past 4 g, a time no clock gives
             "1e300 0 0 0 0 -1 1\n", "0 0 -6.3 0 0 -1 1\n", "0 0 0 0 4.01 -1 1\n", "0 0 0 0 0 -1e300 1\n",
             "0 0 0 0 0 -1 1e300\n", "0 0 0 0 0 -1 -2e10\n"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(parseRecordingLine(broken).has_value());
    }
    // 6.283185 is a full turn in radians, 6.2831853, cut to six decimals, so it must still pass;
    // exactly 4 g is allowed as well.
    const auto atTheLimits = parseRecordingLine("6.283185 -6.283185 0 4 -4 0 1\n");
    EXPECT_TRUE(atTheLimits.has_value() && atTheLimits->has_value());
}

TEST(MotionRecordingTest, FormattedLinesReadBack)
{
    const DeviceMotion motion{
        .attitude = {-0.523599, 0.05, -1e-9}, .gravity = {0.0, 0.5, -0.866025}, .timestamp = 1234.5};
    const QByteArray line = formatRecordingLine(motion);
    // The roll of -1e-9 rounds to zero and is written without a minus sign.
    EXPECT_EQ(line, "-0.523599 0.050000 0.000000 0.000000 0.500000 -0.866025 1234.500000\n");
    const auto parsed = parseRecordingLine(line);
    ASSERT_TRUE(parsed.has_value() && parsed->has_value());
    // Pitch and time survive six decimals unchanged, so they compare exactly; the roll does not,
    // as it was written as zero.
    EXPECT_EQ((*parsed)->attitude.pitch, motion.attitude.pitch);
    EXPECT_EQ((*parsed)->timestamp, motion.timestamp);
}

} // namespace
} // namespace stelvane
