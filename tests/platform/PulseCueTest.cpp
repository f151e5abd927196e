#include "app/foundation/MemoryDefaults.h"
#include "tests/support/AudioStack.h"
#include "tests/support/Environment.h"
#include "tests/support/SoundServer.h"
#include "tests/support/SpawnedProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ranges>
#include <vector>

// Cues played for real on the sound server of scripts/test-env, heard through the monitor of
// its default null sink "speakers".
namespace stelvane {
namespace {

using test::pactl;

bool cueStreamOpen()
{
    return pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).text.contains(QStringLiteral("Posture cue"));
}

std::vector<float> samplesOf(const QByteArray& rawFloats)
{
    std::vector<float> samples(static_cast<std::size_t>(rawFloats.size()) / sizeof(float));
    std::memcpy(samples.data(), rawFloats.constData(), samples.size() * sizeof(float));
    return samples;
}

template <class Range>
float peakOf(const Range& samples)
{
    float peak = 0.0F;
    for (float sample : samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

TEST(PulseCueTest, CuePlaysOnTheDefaultSinkAndTheStreamCloses)
{
    STELVANE_REQUIRE_SERVICE(test::soundServerRuns(), "a PulseAudio server");
    ASSERT_EQ(pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")}).exitCode, 0);
    ASSERT_EQ(
        pactl({QStringLiteral("set-sink-volume"), QStringLiteral("speakers"), QStringLiteral("100%")}).exitCode, 0);
    MemoryDefaults defaults;
    test::AudioStack stack(defaults);
    ASSERT_TRUE(stack.waitUntilConnected());
    const auto feedback = stack.makeFeedback();

    QTemporaryDir folder;
    const QString recording = folder.filePath(QStringLiteral("monitor.raw"));
    test::SpawnedProcess recorder(QStringLiteral("parec"),
        {QStringLiteral("--device=speakers.monitor"), QStringLiteral("--format=float32le"),
            QStringLiteral("--channels=1"), QStringLiteral("--rate=44100"), QStringLiteral("--latency-msec=20")},
        {.standardOutput = recording});
    ASSERT_TRUE(recorder.isStarted());
    QFile monitor(recording);
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.open(QIODevice::ReadOnly); }, 30000));
    // Recording has begun once the monitor delivers its first (silent) samples.
    QByteArray captured;
    const auto capture = [&] {
        captured += monitor.readAll();
        return !captured.isEmpty();
    };
    ASSERT_TRUE(QTest::qWaitFor(capture, 10000));

    feedback->play(BeepSound::strong, 1.0, false);
    // The monitor of the default sink hears the tone and, after it, a tenth of a second of
    // silence. How long that takes depends on the machine's load: the waits only guard a hang.
    const auto lastSoundingOf = [](const std::vector<float>& samples) {
        return std::find_if(samples.rbegin(), samples.rend(), [](float sample) { return std::fabs(sample) > 0.01F; });
    };
    std::vector<float> recorded;
    const auto toneEnded = [&] {
        capture();
        recorded = samplesOf(captured);
        const auto lastSounding = lastSoundingOf(recorded);
        return lastSounding != recorded.crend() && std::distance(recorded.crbegin(), lastSounding) > 4410;
    };
    EXPECT_TRUE(QTest::qWaitFor(toneEnded, 30000));
    // The cue player lets go a quarter second after the 0.40 s tone; the stream closes once the
    // sink has played it, which takes a null sink up to its two-second buffer.
    EXPECT_TRUE(QTest::qWaitFor([] { return !cueStreamOpen(); }, 30000));
    // Whatever the monitor heard up to the close.
    EXPECT_TRUE(toneEnded());

    recorder.signal(SIGTERM);
    ASSERT_TRUE(recorder.waitForExit(std::chrono::seconds(30)));
    // The tone reached the sink at its full amplitude of 0.85 and was not cut off when the
    // stream closed: it ends in its fade-out. (A null sink's monitor may miss the start.)
    EXPECT_NEAR(peakOf(recorded), 0.85F, 0.02F);
    const auto lastSounding = lastSoundingOf(recorded);
    ASSERT_GT(std::distance(lastSounding, recorded.crend()), 600);
    EXPECT_LT(peakOf(std::ranges::subrange(lastSounding, lastSounding + 50)), 0.1F);
    EXPECT_GT(peakOf(std::ranges::subrange(lastSounding + 450, lastSounding + 600)), 0.8F);
}

TEST(PulseCueTest, WithoutASoundServerTheCueIsDroppedAtOnce)
{
    MemoryDefaults defaults;
    test::AudioStack stack(defaults, QStringLiteral("unix:/nonexistent/stelvane-test"));
    const auto feedback = stack.makeFeedback();
    PulseToneOutput output(stack.connection);
    EXPECT_FALSE(output.start());
    EXPECT_FALSE(output.isRunning());

    // Dropped, not waited on: only a hang (far past the volume client's bounded waits) fails.
    QElapsedTimer timer;
    timer.start();
    feedback->play(BeepSound::subtle, 0.5, true);
    feedback->stop();
    EXPECT_LT(timer.elapsed(), 30000);
}

} // namespace
} // namespace stelvane
