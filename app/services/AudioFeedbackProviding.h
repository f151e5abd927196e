#pragma once

#include "app/model/BeepSound.h"

namespace stelvane {

// Plays the posture cue. Main thread only; nothing here reports failure: a cue that cannot
// sound is dropped.
class AudioFeedbackProviding {
public:
    virtual ~AudioFeedbackProviding() = default;

    // Builds the audio output ahead of the first cue.
    virtual void prepareEngine() = 0;
    // Plays `sound` once at `volume` (0...1), dipping the system volume around it when `ducking`.
    virtual void play(BeepSound sound, double volume, bool ducking) = 0;
    // Releases the audio output and puts back a dipped system volume at once.
    virtual void stop() = 0;
};

} // namespace stelvane
