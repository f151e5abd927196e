#pragma once

#include "platform/motion/MotionFeedSource.h"

#include <QString>

namespace stelvane {

// Plays a recorded head-motion file (see MotionRecording.h) at its recorded pace, times
// `speed`; the headset is connected while it plays. Each start plays the file from the top.
// Malformed lines are skipped with a warning. With `loop`, the end of the file leads back to
// its top, every pass's timestamps raised by the recording's span plus one step, so they keep
// rising; a pass that finds no reading ends the loop.
class ReplayMotionSource final : public MotionFeedSource {
public:
    explicit ReplayMotionSource(QString path, double speed = 1.0, bool loop = false);

    // The file exists and is readable.
    bool isAvailable() const override;
    void run(std::stop_token stop, MotionFeedSink& sink) override;

private:
    QString m_path;
    double m_speed = 1.0;
    bool m_loop = false;
};

} // namespace stelvane
