#include "platform/motion/ReplayMotionSource.h"

#include "app/foundation/Logging.h"
#include "app/foundation/RegularFile.h"
#include "app/foundation/Rounding.h"
#include "platform/motion/MotionRecording.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace stelvane {

namespace {

// Longer lines are not readings; reading them whole would let a broken file take memory.
constexpr qint64 maxLineLength = 1024;
// Bounds the wait for one reading, so a wild timestamp cannot overflow the clock.
constexpr double maxOffsetSeconds = 1e9;
// The gap between passes of a loop over a recording that holds a single reading.
constexpr double singleReadingStepSeconds = 1.0;

} // namespace

ReplayMotionSource::ReplayMotionSource(QString path, double speed, bool loop, std::chrono::milliseconds idleCheck)
    : m_path(std::move(path))
    , m_speed(speed)
    , m_loop(loop)
    , m_idleCheck(idleCheck)
{
    if (!(std::isfinite(m_speed) && m_speed > 0.0)) {
        qCWarning(lcMotion) << "Replay speed" << speed << "is not a positive number; playing at the recorded pace";
        m_speed = 1.0;
    }
}

bool ReplayMotionSource::isAvailable() const
{
    return RegularFile::open(m_path, maxRecordingSize).has_value();
}

HeadMotionOrigin ReplayMotionSource::origin() const
{
    return HeadMotionOrigin::recording(QFileInfo(m_path).fileName());
}

void ReplayMotionSource::setListening(bool listening)
{
    {
        const std::lock_guard lock(m_lock);
        m_listening = listening;
    }
    m_changed.notify_all();
}

bool ReplayMotionSource::play(
    const DeviceMotion& motion, std::chrono::steady_clock::time_point due, std::stop_token stop, MotionFeedSink& sink)
{
    std::unique_lock lock(m_lock);
    while (!stop.stop_requested()) {
        if (m_listening) {
            // Also wakes when listening ends, so the reading is not handed to nobody.
            if (m_changed.wait_until(lock, stop, due, [this] { return !m_listening; })) {
                continue;
            }
            if (stop.stop_requested()) {
                return false;
            }
            lock.unlock();
            sink.deliver(motion);
            return true;
        }
        // Nobody listens: a reading due before the last look passed unseen; the others wait
        // for the next look, at least `m_idleCheck` after the last, so those due meanwhile
        // pass in one go.
        if (due < m_lastIdleLook) {
            return true;
        }
        if (m_changed.wait_until(
                lock, stop, std::max(due, m_lastIdleLook + m_idleCheck), [this] { return m_listening; })) {
            continue;
        }
        m_lastIdleLook = std::chrono::steady_clock::now();
        if (!stop.stop_requested()) {
            return true;
        }
    }
    return false;
}

void ReplayMotionSource::run(std::stop_token stop, MotionFeedSink& sink)
{
    const auto opened = RegularFile::open(m_path, maxRecordingSize);
    if (!opened) {
        qCWarning(lcMotion).noquote() << "Cannot open the motion recording:"
                                      << opened.error().description(maxRecordingSize);
        return;
    }
    QFile& file = **opened;

    std::optional<double> firstTimestamp;
    auto startedAt = std::chrono::steady_clock::now();
    m_lastIdleLook = startedAt;
    int lineNumber = 0;
    // Added to every timestamp of the current pass; the first pass fixes span and step.
    double passOffset = 0.0;
    // The latest timestamp of the current pass, as recorded; read only once the pass has a
    // reading.
    double passLatest = 0.0;
    int passReadings = 0;
    int pass = 1;
    std::optional<double> passLength;
    sink.setConnected(true);

    while (!stop.stop_requested()) {
        // A file that grew while it played is read no further than the limit.
        if (file.pos() > maxRecordingSize) {
            qCWarning(lcMotion) << "Motion recording grew past" << maxRecordingSize << "bytes; the rest is not read";
            return;
        }
        if (file.atEnd()) {
            if (!m_loop) {
                return;
            }
            if (passReadings == 0) {
                qCWarning(lcMotion) << "Motion recording has no reading to loop over";
                return;
            }
            if (!passLength) {
                const double span = std::max(passLatest - *firstTimestamp, 0.0);
                const double step
                    = passReadings > 1 && span > 0.0 ? span / (passReadings - 1) : singleReadingStepSeconds;
                passLength = span + step;
            }
            passOffset += *passLength;
            if (!std::isfinite(passOffset) || !file.seek(0)) {
                qCWarning(lcMotion) << "Motion recording cannot be looped further";
                return;
            }
            lineNumber = 0;
            passReadings = 0;
            ++pass;
            qCInfo(lcMotion) << "Motion recording looped: pass" << pass;
            continue;
        }
        QByteArray line = file.readLine(maxLineLength);
        ++lineNumber;
        if (!line.endsWith('\n') && !file.atEnd()) {
            qCWarning(lcMotion) << "Motion recording line" << lineNumber << "skipped: too long";
            while (!line.endsWith('\n') && !file.atEnd()) {
                line = file.readLine(maxLineLength);
            }
            continue;
        }
        auto parsed = parseRecordingLine(line);
        if (parsed && parsed->has_value() && passReadings > 0) {
            if (auto gap = recordingGapError(passLatest, (*parsed)->timestamp)) {
                parsed = std::unexpected(std::move(*gap));
            }
        }
        if (!parsed) {
            // Each pass reads the same lines; one warning for each is enough.
            if (!passLength) {
                qCWarning(lcMotion) << "Motion recording line" << lineNumber << "skipped:" << parsed.error();
            }
            continue;
        }
        if (!parsed->has_value()) {
            continue;
        }
        DeviceMotion motion = **parsed;
        passLatest = passReadings == 0 ? motion.timestamp : std::max(passLatest, motion.timestamp);
        ++passReadings;
        motion.timestamp += passOffset;

        if (!firstTimestamp) {
            firstTimestamp = motion.timestamp;
            startedAt = std::chrono::steady_clock::now();
        }
        // Due times count from the first reading, so waiting never drifts; a timestamp that
        // goes back (or is not a number) is due at once.
        const double offset = std::clamp((motion.timestamp - *firstTimestamp) / m_speed, 0.0, maxOffsetSeconds);
        const auto due = startedAt + nanosecondsFromSeconds(offset).value_or(std::chrono::nanoseconds::zero());
        if (!play(motion, due, stop, sink)) {
            return;
        }
    }
}

} // namespace stelvane
