#pragma once

#include "platform/motion/MotionFeedSource.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace stelvane {

// Plays a recorded head-motion file (see MotionRecording.h) at its recorded pace, times
// `speed`, from the moment the feed starts, as a headset worn for the recording's length would
// stream; the headset is connected while it plays. Readings go out only while somebody
// listens; the others pass unseen, and the worker then wakes at most every `idleCheck`.
// Malformed lines are skipped with a warning, and so is a reading more than maximumRecordedGap
// after the latest one of its pass, which would stall the playback. With `loop`, the end of
// the file leads back to its top, every pass's timestamps raised by the recording's span plus
// one step, so they keep rising; a pass that finds no reading ends the loop.
//
// The recording is opened without waiting and only as a regular file of at most
// maxRecordingSize bytes (RegularFile), then read a line at a time; anything else (a FIFO, a
// device, a folder) leaves the source unavailable.
class ReplayMotionSource final : public MotionFeedSource {
public:
    static constexpr std::chrono::milliseconds defaultIdleCheck{250};
    // About 80 hours of readings at 50 a second.
    static constexpr qint64 maxRecordingSize = qint64{1} << 30;

    explicit ReplayMotionSource(
        QString path, double speed = 1.0, bool loop = false, std::chrono::milliseconds idleCheck = defaultIdleCheck);

    // The file is a regular file that opens and is no larger than maxRecordingSize.
    bool isAvailable() const override;
    // The recording, by its file name.
    HeadMotionOrigin origin() const override;
    void run(std::stop_token stop, MotionFeedSink& sink) override;
    void setListening(bool listening) override;

private:
    // Waits until `motion`'s due time and hands it on while somebody listens; lets it pass
    // while nobody does. False when the feed stops.
    bool play(const DeviceMotion& motion, std::chrono::steady_clock::time_point due, std::stop_token stop,
        MotionFeedSink& sink);

    QString m_path;
    double m_speed = 1.0;
    bool m_loop = false;
    std::chrono::milliseconds m_idleCheck;
    std::mutex m_lock;
    std::condition_variable_any m_changed;
    bool m_listening = false; // under m_lock
    // The worker's: when it last looked at the recording while nobody listened.
    std::chrono::steady_clock::time_point m_lastIdleLook;
};

} // namespace stelvane
