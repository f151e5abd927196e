#pragma once

#include "app/services/HeadphoneMotionService.h"

#include <cstddef>
#include <optional>
#include <span>

namespace stelvane {

// A head tracker's pose as it arrives over UDP: position (ignored here) and angles in degrees,
// pitch positive when the head tilts up, roll positive when the right ear drops.
struct TrackerPose {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double yaw = 0.0;
    double pitch = 0.0;
    double roll = 0.0;
};

// Exactly 48 bytes, six little-endian doubles x, y, z, yaw, pitch, roll. Nothing for any other
// size, for a value that is not finite or for an angle beyond ±maximumTrackerAngle.
inline constexpr std::size_t trackerPacketSize = 48;
inline constexpr double maximumTrackerAngle = 360.0; // degrees
std::optional<TrackerPose> decodeTrackerPacket(std::span<const std::byte> packet);

// The reading a pose stands for: angles in radians and gravity in the headphone frame.
DeviceMotion deviceMotionFromPose(const TrackerPose& pose, double timestamp);

} // namespace stelvane
