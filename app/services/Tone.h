#pragma once

#include "app/model/BeepSound.h"

#include <memory>
#include <optional>
#include <vector>

namespace stelvane {

// A synthesised cue: sine segments played one after another at a peak amplitude (0...1).
struct ToneSpec {
    struct Segment {
        double frequency = 0.0; // hertz
        double duration = 0.0; // seconds
        friend bool operator==(const Segment&, const Segment&) = default;
    };

    std::vector<Segment> segments;
    double amplitude = 0.0;

    friend bool operator==(const ToneSpec&, const ToneSpec&) = default;

    // The fixed tone of each cue sound.
    static ToneSpec forSound(BeepSound sound);

    // Sum of the segment durations, in seconds.
    double totalDuration() const;
};

// Mono float samples at `sampleRate` frames per second.
struct ToneBuffer {
    double sampleRate = 0.0;
    std::vector<float> frames;
};

// A level for an amplitude or a player volume: clamped to 0...1, and 0 for a NaN, which
// would otherwise turn every sample into noise.
float unitLevel(double value);

// Renders a tone: each segment gets floor(duration x rate) frames (at least 1), starts at phase
// 0 and fades in and out linearly over min(frames / 8, rate / 100) frames. None for an empty
// tone, a rate that is not positive, or a segment whose frequency or length is not a sane number.
std::optional<ToneBuffer> makeToneBuffer(const ToneSpec& tone, double sampleRate);

} // namespace stelvane
