/*
 * Checks makeToneBuffer by rebuilding, sample by sample, what it should return for a ToneSpec. The
 * parameterised test takes each listed sound through ToneSpec::forSound, renders it, and compares
 * chosen frames of every segment with expectedSample, which computes the same sine, amplitude and
 * fade independently. The remaining tests build specs by hand to reach what those sounds don't:
 * segments of a few frames, input that must give no buffer, and amplitudes outside 0 to 1.
 */
#include "app/services/Tone.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

namespace stelvane {
namespace {

constexpr double rate = 44'100.0;

struct SoundFrames {
    BeepSound sound;
    // Frame count of each segment in playing order, valid at `rate` only: 13'230 frames are 0.3 s
    // at 44'100 Hz.
    std::vector<std::size_t> segmentFrames;
};

class ToneFramesTest : public ::testing::TestWithParam<SoundFrames> { };

// The samples of one segment as played: phase from 0, amplitude, linear fades of `fade` frames.
float expectedSample(const ToneSpec& tone, std::size_t segment, std::size_t k, std::size_t count, std::size_t fade)
{
    const double step = 2.0 * std::numbers::pi * tone.segments[segment].frequency / rate;
    float value = static_cast<float>(std::sin(static_cast<double>(k) * step)) * static_cast<float>(tone.amplitude);
    // With count 5'292 and fade 441, frame 440 has gain 440/441, frame 4'851 is still at 441/441
    // and the last frame is at 1/441. A fade of 0 enters neither branch, so nothing is divided by
    // zero.
    if (k < fade) {
        value *= static_cast<float>(k) / static_cast<float>(fade);
    } else if (k >= count - fade) {
        value *= static_cast<float>(count - k) / static_cast<float>(fade);
    }
    return value;
}

TEST_P(ToneFramesTest, SegmentsHaveTheirFramesFadesAndFreshPhase)
{
    const auto& row = GetParam();
    const ToneSpec tone = ToneSpec::forSound(row.sound);
    const auto buffer = makeToneBuffer(tone, rate);
    ASSERT_TRUE(buffer);

    std::size_t total = 0;
    for (auto count : row.segmentFrames) {
        total += count;
    }
    // Fatal on a mismatch, because the loop below reads through a raw pointer at offsets taken
    // from the expected counts.
    ASSERT_EQ(buffer->frames.size(), total);
    EXPECT_EQ(buffer->sampleRate, rate);

    std::size_t offset = 0;
    for (std::size_t i = 0; i < row.segmentFrames.size(); ++i) {
        SCOPED_TRACE(i);
        const std::size_t count = row.segmentFrames[i];
        const auto* samples = buffer->frames.data() + offset;
        EXPECT_EQ(samples[0], 0.0F);
        // Frame 1 distinguishes a restarted phase from one carried over from the last segment.
        for (std::size_t k :
            {std::size_t{1}, std::size_t{220}, std::size_t{440}, std::size_t{441}, count / 2, count - 441, count - 1}) {
            // Besides frame 1, the probes sit mid-fade, on both sides of the fade-in's end, in the
            // middle, at the fade-out's start and on the last frame.
            EXPECT_FLOAT_EQ(samples[k], expectedSample(tone, i, k, count, 441)) << "frame " << k;
        }
        offset += count;
    }
    const float peak = std::abs(*std::max_element(
        buffer->frames.begin(), buffer->frames.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
    EXPECT_LE(peak, static_cast<float>(tone.amplitude));
    EXPECT_GT(peak, static_cast<float>(tone.amplitude) * 0.99F);
}

INSTANTIATE_TEST_SUITE_P(Sounds, ToneFramesTest,
    ::testing::Values(SoundFrames{BeepSound::subtle, {13'230}}, SoundFrames{BeepSound::chime, {5'292, 5'292}},
        SoundFrames{BeepSound::marimba, {4'410, 4'410, 5'292}}, SoundFrames{BeepSound::pluck, {5'292}},
        SoundFrames{BeepSound::ping, {7'938}}, SoundFrames{BeepSound::strong, {17'640}}),
    [](const auto& row) { return toRaw(row.param.sound).toStdString(); });

TEST(Tone, ShortSegmentsFadeOverAnEighthOrNotAtAll)
{
    // 7 frames: no fade; 8 frames: a one-frame fade; a sliver: still one frame.
    const ToneSpec tone{{{1000, 7 / rate}, {1000, 8 / rate}, {1000, 0.1 / rate}}, 1.0};
    const auto buffer = makeToneBuffer(tone, rate);
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->frames.size(), 16u);
    for (std::size_t k = 1; k < 7; ++k) {
        EXPECT_FLOAT_EQ(buffer->frames[k], expectedSample(tone, 0, k, 7, 0)) << k;
    }
    EXPECT_EQ(buffer->frames[7], 0.0F);
    // Passing fade 0 is still right for a one-frame fade: it scales frame 0 by 0/1 and the last
    // frame by 1/1, so frames 1 to 7 keep full level.
    EXPECT_FLOAT_EQ(buffer->frames[8], expectedSample(tone, 1, 1, 8, 0));
    EXPECT_FLOAT_EQ(buffer->frames[14], expectedSample(tone, 1, 7, 8, 0));
    EXPECT_EQ(buffer->frames[15], 0.0F);
}

TEST(Tone, RefusesWhatCannotBeRendered)
{
    EXPECT_FALSE(makeToneBuffer(ToneSpec{{}, 0.5}, rate));
    EXPECT_FALSE(makeToneBuffer(ToneSpec::forSound(BeepSound::subtle), 0.0));
    EXPECT_FALSE(makeToneBuffer(ToneSpec{{{440, NAN}}, 0.5}, rate));
    EXPECT_FALSE(makeToneBuffer(ToneSpec{{{NAN, 0.1}}, 0.5}, rate));
    // At this rate 1e12 seconds would need 4.41e16 frames.
    EXPECT_FALSE(makeToneBuffer(ToneSpec{{{440, 1e12}}, 0.5}, rate));
}

TEST(Tone, AmplitudeIsClampedAndNaNIsSilent)
{
    for (auto [amplitude, expected] : {std::pair{1.7, 1.0F}, {-0.5, 0.0F}, {NAN, 0.0F}}) {
        // One period is four frames and 1001 = 4 * 250 + 1, so the sine there is 1 and the sample
        // equals the clamped amplitude.
        const auto buffer = makeToneBuffer(ToneSpec{{{rate / 4, 1.0}}, amplitude}, rate);
        ASSERT_TRUE(buffer);
        // A quarter of the rate puts frame 1001 on a crest, past the fade.
        EXPECT_NEAR(buffer->frames[1001], expected, 1e-6) << amplitude;
    }
}

} // namespace
} // namespace stelvane
