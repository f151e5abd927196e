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
// Timestamps count seconds on a clock such as the time since boot or since 1970; a larger one
// (either way) is no time any source gives.
inline constexpr double maximumRecordedTimestamp = 1e10; // s, over three centuries
// A recording is played at its pace, so a reading further than this after the latest one
// before it would hold the playback up as long: such a reading is refused like a broken line.
// No sitting a recording holds pauses for an hour.
inline constexpr double maximumRecordedGap = 3600.0; // s

// Nothing for a note; an error text for a line that is not seven finite numbers or holds an
// angle, gravity component or timestamp beyond those limits.
std::expected<std::optional<DeviceMotion>, QString> parseRecordingLine(QByteArrayView line);
// One line, newline included.
QByteArray formatRecordingLine(const DeviceMotion& motion);
// An error text when a reading stamped `timestamp` comes more than maximumRecordedGap after
// `latest`, the latest timestamp read before it; nothing otherwise (a time that goes back is
// played at once).
std::optional<QString> recordingGapError(double latest, double timestamp);

} // namespace stelvane
