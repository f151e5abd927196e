#pragma once

#include "app/services/Tone.h"

#include <memory>

namespace stelvane {

// An audio output that plays mono float buffers one after another, the engine behind the cue
// player. Created prepared but not running; start() reaches the sound server. Main thread only.
class ToneOutput {
public:
    virtual ~ToneOutput() = default;

    // Frames per second of the buffers it plays.
    virtual double sampleRate() const = 0;
    virtual bool isRunning() const = 0;
    // False when the output cannot be reached now; nothing then plays.
    virtual bool start() = 0;
    // Releases the output; queued audio is dropped.
    virtual void stop() = 0;

    // Gain (0...1) of the buffers scheduled from now on.
    virtual void setVolume(float volume) = 0;
    // Queues a buffer behind those still queued.
    virtual void schedule(std::shared_ptr<const ToneBuffer> buffer) = 0;
    virtual void play() = 0;
    // Stops playing and drops the queued buffers; the output stays started.
    virtual void stopPlayback() = 0;
};

} // namespace stelvane
