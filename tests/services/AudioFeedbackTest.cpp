/*
 * Checks how cues reach the tone output and the volume dimmer, with both replaced by fakes and
 * time driven by a virtual scheduler. The fixture builds the feedback through an output factory;
 * play() then leaves its traces in one shared log: buffer, volume and length of the dip. The tests
 * advance virtual time to see the output stopped 0.25 s after the last queued tone ends. They
 * expect stop() to drop the output and the rendered tones, so that the next cue makes both anew.
 */
#include "app/services/AudioFeedback.h"
#include "app/foundation/VirtualScheduler.h"

#include <gmock/gmock.h>

#include <cmath>

namespace stelvane {
namespace {

using ::testing::ElementsAre;

// What the fake output and the fake dimmer saw; outlives the objects the feedback owns.
struct Log {
    int outputsMade = 0;
    bool startFails = false;
    bool running = false;
    // Starts outside 0...1, so a volume that was never set can't pass for a clamped one.
    float volume = -1.0F;
    // Holding the buffers keeps their addresses from being reused, so comparing pointers really
    // tells whether a tone was rendered again.
    std::vector<std::shared_ptr<const ToneBuffer>> scheduled;
    int stops = 0;
    std::vector<double> dips;
    int restores = 0;
    int recoveries = 0;
};

class FakeOutput final : public ToneOutput {
public:
    explicit FakeOutput(Log& log)
        : m_log(log)
    {
    }
    double sampleRate() const override { return 44'100.0; }
    bool isRunning() const override { return m_log.running; }
    bool start() override
    {
        m_log.running = !m_log.startFails;
        return m_log.running;
    }
    void stop() override
    {
        m_log.running = false;
        ++m_log.stops;
    }
    void setVolume(float volume) override { m_log.volume = volume; }
    void schedule(std::shared_ptr<const ToneBuffer> buffer) override { m_log.scheduled.push_back(std::move(buffer)); }
    void play() override { }
    void stopPlayback() override { }

private:
    Log& m_log;
};

class FakeDimmer final : public VolumeDimming {
public:
    explicit FakeDimmer(Log& log)
        : m_log(log)
    {
    }
    void dip(double seconds) override { m_log.dips.push_back(seconds); }
    void restoreNow() override { ++m_log.restores; }
    void recoverPendingRestores() override { ++m_log.recoveries; }

private:
    Log& m_log;
};

class AudioFeedbackTest : public ::testing::Test {
protected:
    std::unique_ptr<AudioFeedback> makeFeedback(AudioFeedback::OutputFactory factory = {})
    {
        // An empty function stands for the counting default. A test that passes its own factory,
        // even one that yields null, keeps it, and outputsMade then stays at 0.
        if (!factory) {
            factory = [this] {
                ++log.outputsMade;
                return std::make_unique<FakeOutput>(log);
            };
        }
        return std::make_unique<AudioFeedback>(scheduler, std::make_unique<FakeDimmer>(log), std::move(factory));
    }

    VirtualScheduler scheduler;
    Log log;
};

struct WatchdogRow {
    BeepSound sound;
    double stopsAfter;
};

class WatchdogTest : public AudioFeedbackTest, public ::testing::WithParamInterface<WatchdogRow> { };

TEST_P(WatchdogTest, StopsTheOutputAQuarterSecondAfterTheTone)
{
    auto feedback = makeFeedback();
    feedback->play(GetParam().sound, 0.55, true);
    EXPECT_TRUE(log.running);
    ASSERT_EQ(log.dips.size(), 1u);
    // The dip lasts as long as the tone alone: for subtle 0.55 - 0.25 = 0.30 s.
    EXPECT_DOUBLE_EQ(log.dips[0], GetParam().stopsAfter - 0.25);

    // Brackets the stop by a millisecond on either side: subtle still runs at 0.549 s and is
    // stopped at 0.551 s.
    scheduler.advanceSeconds(GetParam().stopsAfter - 0.001);
    EXPECT_TRUE(log.running);
    scheduler.advanceSeconds(0.002);
    EXPECT_FALSE(log.running);
}

INSTANTIATE_TEST_SUITE_P(Sounds, WatchdogTest,
    ::testing::Values(WatchdogRow{BeepSound::subtle, 0.55}, WatchdogRow{BeepSound::chime, 0.49},
        WatchdogRow{BeepSound::marimba, 0.57}, WatchdogRow{BeepSound::pluck, 0.37}, WatchdogRow{BeepSound::ping, 0.43},
        WatchdogRow{BeepSound::strong, 0.65}),
    [](const auto& row) { return toRaw(row.param.sound).toStdString(); });

TEST_F(AudioFeedbackTest, CueQueuedBehindAnotherIsCoveredUntilItHasPlayed)
{
    auto feedback = makeFeedback();
    feedback->play(BeepSound::subtle, 0.5, true);
    scheduler.advanceSeconds(0.1);
    // subtle plays until 0.30; chime, queued behind it, until 0.54.
    feedback->play(BeepSound::chime, 0.5, true);
    EXPECT_EQ(log.scheduled.size(), 2u);
    ASSERT_EQ(log.dips.size(), 2u);
    // Counted from now, 0.1 s, to the end of the queue at 0.54 s, which covers the rest of subtle
    // as well as chime's 0.24 s.
    EXPECT_NEAR(log.dips[1], 0.44, 1e-9);

    // The stop is due at 0.54 + 0.25 = 0.79 s, so the output runs at 0.78 s and not at 0.80 s. The
    // first cue's own stop time, 0.55 s, must no longer apply.
    scheduler.advanceSeconds(0.78 - 0.1);
    EXPECT_TRUE(log.running);
    scheduler.advanceSeconds(0.02);
    EXPECT_FALSE(log.running);

    // Once stopped nothing is queued: the next cue counts from its own start again.
    feedback->play(BeepSound::subtle, 0.5, true);
    EXPECT_NEAR(log.dips.back(), 0.30, 1e-9);
}

TEST_F(AudioFeedbackTest, RendersEachSoundOnceUntilStopped)
{
    auto feedback = makeFeedback();
    EXPECT_EQ(log.recoveries, 1);
    feedback->play(BeepSound::ping, 0.5, false);
    scheduler.advanceSeconds(1.0);
    feedback->play(BeepSound::ping, 0.5, false);
    ASSERT_EQ(log.scheduled.size(), 2u);
    EXPECT_EQ(log.scheduled[0], log.scheduled[1]);
    EXPECT_EQ(log.outputsMade, 1);
    EXPECT_TRUE(log.dips.empty());

    feedback->stop();
    EXPECT_EQ(log.restores, 1);
    EXPECT_FALSE(log.running);
    scheduler.advanceSeconds(1.0);
    EXPECT_EQ(log.stops, 2); // the watchdog's and stop()'s; the cancelled watchdog stays quiet

    feedback->play(BeepSound::ping, 0.5, false);
    EXPECT_EQ(log.outputsMade, 2);
    ASSERT_EQ(log.scheduled.size(), 3u);
    EXPECT_NE(log.scheduled[2], log.scheduled[0]);
    EXPECT_EQ(log.scheduled[2]->frames, log.scheduled[0]->frames);
}

TEST_F(AudioFeedbackTest, VolumeIsClampedToUnitRange)
{
    auto feedback = makeFeedback();
    // NaN needs its own row because it compares false with both bounds, so a plain clamp would let
    // it through.
    for (auto [volume, expected] : {std::pair{-0.5, 0.0F}, {1.7, 1.0F}, {0.55, 0.55F}, {NAN, 0.0F}}) {
        feedback->play(BeepSound::pluck, volume, false);
        EXPECT_FLOAT_EQ(log.volume, expected) << volume;
    }
}

TEST_F(AudioFeedbackTest, CueIsDroppedWhenTheOutputCannotStart)
{
    auto feedback = makeFeedback();
    log.startFails = true;
    feedback->play(BeepSound::subtle, 0.5, true);
    EXPECT_TRUE(log.scheduled.empty());
    EXPECT_TRUE(log.dips.empty());
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    log.startFails = false;
    feedback->play(BeepSound::subtle, 0.5, true);
    EXPECT_EQ(log.scheduled.size(), 1u);
    // Exactly one tone long: the cue that failed must not have been counted as queued ahead of
    // this one.
    EXPECT_THAT(log.dips, ElementsAre(0.30));
}

TEST_F(AudioFeedbackTest, WithoutAnyOutputNothingHappens)
{
    auto feedback = makeFeedback([] { return nullptr; });
    feedback->prepareEngine();
    feedback->play(BeepSound::strong, 0.5, true);
    EXPECT_TRUE(log.dips.empty());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    feedback->stop();
    // The restore doesn't depend on an output having existed.
    EXPECT_EQ(log.restores, 1);
}

} // namespace
} // namespace stelvane
