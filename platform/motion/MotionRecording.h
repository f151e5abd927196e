#pragma once

#include "app/services/HeadphoneMotionService.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <expected>
#include <numbers>
#include <optional>

namespace stelvane {

// A recorded head-motion file holds one reading a line, seven numbers separated by blanks:
// pitch, yaw, roll in radians (pitch positive when the head tilts up), gravity x, y, z in g,
// timestamp in seconds. Lines starting with '#' and blank lines are notes.

inline constexpr double maximumRecordedAngle = 2.0 * std::numbers::pi; // radians, either way
inline constexpr double maximumRecordedGravity = 4.0; // g, each component either way

// Nothing for a note; an error text for a line that is not seven finite numbers or holds an
// angle or gravity component beyond those limits.
std::expected<std::optional<DeviceMotion>, QString> parseRecordingLine(QByteArrayView line);
// One line, newline included.
QByteArray formatRecordingLine(const DeviceMotion& motion);

} // namespace stelvane
