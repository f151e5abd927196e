/*
 * Turns a cue's frequency and duration segments into float samples, one value per frame. forSound
 * picks the segments; makeToneBuffer first checks and counts the frames of each, then renders the
 * sines back to back, fading each at both ends.
 */
#include "app/services/Tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace stelvane {
namespace {

// No cue comes near this; it keeps a corrupt tone table from asking for gigabytes.
constexpr double longestRenderedTone = 60.0;

} // namespace

float unitLevel(double value)
{
    // std::clamp would pass a NaN through, since it fails both comparisons.
    if (std::isnan(value)) {
        return 0.0F;
    }
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

ToneSpec ToneSpec::forSound(BeepSound sound)
{
    switch (sound) {
    case BeepSound::subtle:
        return {{{660, 0.30}}, 0.6};
    case BeepSound::chime:
        return {{{880, 0.12}, {1175, 0.12}}, 0.7};
    case BeepSound::marimba:
        return {{{784, 0.10}, {659, 0.10}, {523, 0.12}}, 0.55};
    case BeepSound::pluck:
        return {{{600, 0.12}}, 0.75};
    case BeepSound::ping:
        return {{{1320, 0.18}}, 0.7};
    case BeepSound::strong:
        return {{{880, 0.40}}, 0.85};
    }
    // Reached only by a value outside the enumerators; without segments, makeToneBuffer returns
    // nullopt.
    return {};
}

double ToneSpec::totalDuration() const
{
    double total = 0.0;
    for (const auto& segment : segments) {
        total += segment.duration;
    }
    return total;
}

std::optional<ToneBuffer> makeToneBuffer(const ToneSpec& tone, double sampleRate)
{
    if (tone.segments.empty() || !std::isfinite(sampleRate) || sampleRate < 1.0) {
        return std::nullopt;
    }
    std::vector<std::size_t> counts;
    counts.reserve(tone.segments.size());
    double totalFrames = 0.0;
    for (const auto& segment : tone.segments) {
        const double frames = std::floor(segment.duration * sampleRate);
        // NaN needs its own test because it would pass the length comparison.
        if (!std::isfinite(segment.frequency) || std::isnan(frames) || frames > longestRenderedTone * sampleRate) {
            return std::nullopt;
        }
        // A zero or negative duration still yields one frame.
        counts.push_back(static_cast<std::size_t>(std::max(frames, 1.0)));
        totalFrames += static_cast<double>(counts.back());
    }
    // Segments can pass singly yet exceed the limit together, such as two of 40 seconds.
    if (totalFrames > longestRenderedTone * sampleRate) {
        return std::nullopt;
    }

    ToneBuffer buffer{sampleRate, {}};
    buffer.frames.reserve(static_cast<std::size_t>(totalFrames));
    const float amplitude = unitLevel(tone.amplitude);
    const auto longestFade = static_cast<std::size_t>(sampleRate / 100.0);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const std::size_t count = counts[i];
        // At 48,000 Hz longestFade is 480 frames: a 4,800-frame segment fades over 480 rather than
        // 600, an 800-frame one over 100. Below 8 frames the fade is zero, hence the guard before
        // dividing.
        const std::size_t fade = std::min(count / 8, longestFade);
        const double step = 2.0 * std::numbers::pi * tone.segments[i].frequency / sampleRate;
        for (std::size_t k = 0; k < count; ++k) {
            // Phase restarts at zero in each segment; the fades soften the joins.
            float value = static_cast<float>(std::sin(static_cast<double>(k) * step)) * amplitude;
            if (fade > 0) {
                if (k < fade) {
                    value *= static_cast<float>(k) / static_cast<float>(fade);
                } else if (k >= count - fade) {
                    value *= static_cast<float>(count - k) / static_cast<float>(fade);
                }
            }
            buffer.frames.push_back(value);
        }
    }
    return buffer;
}

} // namespace stelvane
