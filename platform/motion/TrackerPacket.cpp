/*
 * Decodes a tracker datagram into a pose in degrees, then turns a pose into a reading in radians.
 * One bad value rejects the whole packet, and the conversion checks nothing itself, so poses
 * should come through the decoder first.
 */
#include "platform/motion/TrackerPacket.h"

#include "platform/motion/HeadphoneFrame.h"

#include <QtEndian>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace stelvane {

std::optional<TrackerPose> decodeTrackerPacket(std::span<const std::byte> packet)
{
    // The loop below copies six 8-byte values without bounds checks and relies on this size test.
    if (packet.size() != trackerPacketSize) {
        return std::nullopt;
    }
    std::array<double, 6> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint64_t bits = 0;
        // Copying avoids an unaligned read; the bytes are put in host order as an integer before
        // they are viewed as a double.
        std::memcpy(&bits, packet.data() + i * sizeof bits, sizeof bits);
        values[i] = std::bit_cast<double>(qFromLittleEndian(bits));
        if (!std::isfinite(values[i])) {
            return std::nullopt;
        }
    }
    const TrackerPose pose{values[0], values[1], values[2], values[3], values[4], values[5]};
    // A turn beyond a full circle is no head pose but a garbled or hostile datagram; taken in,
    // it would grow every average of the session without bound.
    for (const double angle : {pose.yaw, pose.pitch, pose.roll}) {
        if (std::fabs(angle) > maximumTrackerAngle) {
            return std::nullopt;
        }
    }
    return pose;
}

DeviceMotion deviceMotionFromPose(const TrackerPose& pose, double timestamp)
{
    constexpr double radiansPerDegree = std::numbers::pi / 180.0;
    const Attitude attitude{
        .pitch = pose.pitch * radiansPerDegree,
        .yaw = pose.yaw * radiansPerDegree,
        .roll = pose.roll * radiansPerDegree,
    };
    // Gravity takes the angles already in radians, and no yaw, since turning about the vertical
    // does not change it.
    return DeviceMotion{
        .attitude = attitude,
        .gravity = gravityForAttitude(attitude.pitch, attitude.roll),
        .timestamp = timestamp,
    };
}

} // namespace stelvane
