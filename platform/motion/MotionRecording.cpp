/*
 * Turns recorded head-motion text into readings and back, one line at a time, with no state kept
 * between calls. Parsing judges a line on its own, while the gap check compares its timestamp with
 * the latest one before it, which the caller has to keep. Writing uses the parser's field order
 * and applies none of its limits.
 */
#include "platform/motion/MotionRecording.h"

#include <QList>

#include <array>
#include <cmath>

namespace stelvane {

std::expected<std::optional<DeviceMotion>, QString> parseRecordingLine(QByteArrayView line)
{
    // Trims the ends and folds each run of whitespace into one space, so tabs, doubled blanks or a
    // CRLF ending produce no empty fields in the split.
    const QByteArray text = line.toByteArray().simplified();
    if (text.isEmpty() || text.startsWith('#')) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = text.split(' ');
    std::array<double, 7> values{};
    if (fields.size() != static_cast<qsizetype>(values.size())) {
        return std::unexpected(QStringLiteral("expected 7 numbers, found %1").arg(fields.size()));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        bool ok = false;
        values[i] = fields[static_cast<qsizetype>(i)].toDouble(&ok);
        if (!ok || !std::isfinite(values[i])) {
            return std::unexpected(QStringLiteral("field %1 is not a finite number").arg(i + 1));
        }
    }
    // Out-of-range readings would pass the finite checks downstream and still swamp every
    // average of a session.
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::fabs(values[i]) > maximumRecordedAngle) {
            return std::unexpected(QStringLiteral("field %1 is beyond a full turn").arg(i + 1));
        }
    }
    for (std::size_t i = 3; i < 6; ++i) {
        if (std::fabs(values[i]) > maximumRecordedGravity) {
            return std::unexpected(QStringLiteral("field %1 is beyond %2 g").arg(i + 1).arg(maximumRecordedGravity));
        }
    }
    if (std::fabs(values[6]) > maximumRecordedTimestamp) {
        return std::unexpected(QStringLiteral("field 7 is beyond %1 s").arg(maximumRecordedTimestamp));
    }
    return DeviceMotion{
        .attitude = {.pitch = values[0], .yaw = values[1], .roll = values[2]},
        .gravity = {values[3], values[4], values[5]},
        .timestamp = values[6],
    };
}

std::optional<QString> recordingGapError(double latest, double timestamp)
{
    // The difference is signed: after 100, a time of 3700 is exactly at the limit and passes, 3701
    // is refused, and 90 gives -10 and passes.
    if (timestamp - latest > maximumRecordedGap) {
        return QStringLiteral("its time is %1 s after the reading before, more than %2 s")
            .arg(timestamp - latest, 0, 'f', 0)
            .arg(maximumRecordedGap);
    }
    return std::nullopt;
}

QByteArray formatRecordingLine(const DeviceMotion& motion)
{
    // This order must match the indices parseRecordingLine reads, since the fields carry no names.
    const std::array values{
        motion.attitude.pitch,
        motion.attitude.yaw,
        motion.attitude.roll,
        motion.gravity.x,
        motion.gravity.y,
        motion.gravity.z,
        motion.timestamp,
    };
    QByteArray line;
    for (const double value : values) {
        if (!line.isEmpty()) {
            line += ' ';
        }
        // Values that round to zero are written as 0, never as -0.
        line += QByteArray::number(std::abs(value) < 5e-7 ? 0.0 : value, 'f', 6);
    }
    line += '\n';
    return line;
}

} // namespace stelvane
