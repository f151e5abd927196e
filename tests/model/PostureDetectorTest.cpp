/*
 * Feeds timed pitch samples through a PostureDetector and checks the state and warning after each
 * one. A drop past the enter threshold must last for the warning delay before good turns to bad,
 * and a return past the exit threshold must last for the debounce before bad turns to good. The
 * detector carries its state, phase start, last warning time and smoothed pitch from sample to
 * sample, so the samples of a sequence depend on their order. Separate tests cover contradictory
 * thresholds, reset and the smoother alone.
 */
#include "app/model/PostureDetector.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace stelvane;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

using S = PostureState;

// Binary-exact values, so that "exactly at the threshold" and "exactly after the delay" mean
// what they say. Alpha 1 passes every pitch through unsmoothed.
constexpr DetectionConfig standard{
    .enterThreshold = 0.25,
    .exitThreshold = 0.125,
    .warningDelay = 2.0,
    .warningInterval = 4.0,
    .recoveryDebounce = 1.0,
    .smoothingAlpha = 1.0,
};

// The state and warning are those expected right after this sample is processed.
struct Expect {
    double t;
    double pitch;
    PostureState state;
    bool warning;
};

// One detector lives through the whole sample list, so inserting or moving a sample changes what
// the later ones must expect.
struct Sequence {
    const char* name;
    DetectionConfig config;
    double baseline;
    std::vector<Expect> samples;
};

PitchSample sampleAt(double t, double pitch)
{
    return PitchSample{.pitch = pitch, .gravityZ = -1.0, .timestamp = t};
}

// Compares states as text, so a failure prints readable names.
std::string stateName(PostureState state)
{
    return toRaw(state).toStdString();
}

// Does not reset the detector: a second call carries on from the state and times the first one
// left behind.
void run(PostureDetector& detector, const std::vector<Expect>& samples)
{
    for (const Expect& e : samples) {
        SCOPED_TRACE("t=" + std::to_string(e.t) + " pitch=" + std::to_string(e.pitch));
        const auto [state, warning] = detector.process(sampleAt(e.t, e.pitch));
        EXPECT_EQ(stateName(state), stateName(e.state));
        EXPECT_EQ(warning, e.warning);
        // The stored state must agree with the one process returned.
        EXPECT_EQ(detector.state(), state);
    }
}
} // namespace

TEST(PostureDetector, StepTable)
{
    // With both waits at zero, one sample passes from good through suspected bad to bad, or from
    // bad through recovering to good. The second warning comes 1.5 s after the first, inside the
    // interval of 4 s, because entering bad from suspected bad warns regardless of it.
    DetectionConfig immediate = standard;
    immediate.warningDelay = 0.0;
    immediate.recoveryDebounce = 0.0;
    // Half smoothing turns 0.5 after 0.0 into 0.25, exactly the enter threshold, and the next 0.0
    // into 0.125, which returns to good.
    DetectionConfig halfSmoothed = standard;
    halfSmoothed.smoothingAlpha = 0.5;

    // In the first sequence 0.25 at 2.0 starts the delay, so bad and its warning come at 4.0 and
    // the repeat at 8.0. At 9.0 a pitch of 0.2 is below the enter threshold but above the exit
    // one, so bad holds. Recovering starts at 10.0 and becomes good at 11.0. When recovering falls
    // back to bad, the interval still runs from the last warning: after one at 2.0, 3.5 is silent
    // and 6.0 warns.
    const Sequence sequences[] = {
        {"full cycle on exact thresholds and exact delays", standard, 0.0,
            {
                {0.0, 0.0, S::good, false},
                {1.0, 0.24, S::good, false},
                {2.0, 0.25, S::suspectedBad, false},
                {3.5, 0.4, S::suspectedBad, false},
                {4.0, 0.25, S::bad, true},
                {7.5, 0.5, S::bad, false},
                {8.0, 0.3, S::bad, true},
                {9.0, 0.2, S::bad, false},
                {10.0, 0.125, S::recovering, false},
                {10.5, 0.125, S::recovering, false},
                {11.0, 0.0, S::good, false},
            }},
        {"falling below the enter threshold once starts the delay over", standard, 0.0,
            {
                {0.0, 0.3, S::suspectedBad, false},
                {1.9, 0.3, S::suspectedBad, false},
                {2.0, 0.2, S::good, false},
                {3.0, 0.3, S::suspectedBad, false},
                {4.5, 0.3, S::suspectedBad, false},
                {5.0, 0.3, S::bad, true},
            }},
        {"a sample between the thresholds restarts the debounce", standard, 0.0,
            {
                {0.0, 0.3, S::suspectedBad, false},
                {2.0, 0.3, S::bad, true},
                {3.0, 0.1, S::recovering, false},
                {3.5, 0.2, S::recovering, false},
                {4.0, 0.1, S::recovering, false},
                {4.5, 0.1, S::good, false},
            }},
        {"dropping again while recovering returns to bad and warns once the interval has passed", standard, 0.0,
            {
                {0.0, 0.3, S::suspectedBad, false},
                {2.0, 0.3, S::bad, true},
                {3.0, 0.1, S::recovering, false},
                {3.5, 0.25, S::bad, false},
                {4.0, 0.1, S::recovering, false},
                {6.0, 0.3, S::bad, true},
                {7.0, 0.3, S::bad, false},
            }},
        {"zero delay and zero debounce act within one sample", immediate, 0.0,
            {
                {0.0, 0.3, S::bad, true},
                {0.5, 0.3, S::bad, false},
                {1.0, 0.1, S::good, false},
                {1.5, 0.3, S::bad, true},
            }},
        {"timestamps going backwards trigger no timed transition", standard, 0.0,
            {
                {10.0, 0.3, S::suspectedBad, false},
                {5.0, 0.3, S::suspectedBad, false},
                {11.0, 0.3, S::suspectedBad, false},
                {12.0, 0.3, S::bad, true},
                {3.0, 0.3, S::bad, false},
                {13.0, 0.1, S::recovering, false},
                {11.0, 0.1, S::recovering, false},
                {14.0, 0.1, S::good, false},
            }},
        {"drop measured from the baseline", standard, 0.5,
            {
                {0.0, 0.74, S::good, false},
                {1.0, 0.75, S::suspectedBad, false},
                {1.5, 0.6, S::good, false},
            }},
        {"the first pitch is taken as it is, later ones are blended", halfSmoothed, 0.0,
            {
                {0.0, 0.0, S::good, false},
                {1.0, 0.5, S::suspectedBad, false},
                {2.0, 0.0, S::good, false},
            }},
        {"a NaN baseline never leaves good", standard, notANumber,
            {
                {0.0, 0.3, S::good, false},
                {5.0, 1.0, S::good, false},
                {10.0, -1.0, S::good, false},
            }},
        // A NaN pitch keeps the smoother NaN, so every later delta is NaN: each state goes
        // on to its time test.
        {"a NaN delta in suspected bad and bad goes on to the time tests", standard, 0.0,
            {
                {0.0, 0.3, S::suspectedBad, false},
                {1.0, notANumber, S::suspectedBad, false},
                {2.0, 0.0, S::bad, true},
                {5.0, 0.0, S::bad, false},
                {6.0, 0.0, S::bad, true},
            }},
        {"a NaN delta in recovering goes on to the debounce", standard, 0.0,
            {
                {0.0, 0.3, S::suspectedBad, false},
                {2.0, 0.3, S::bad, true},
                {3.0, 0.1, S::recovering, false},
                {3.5, notANumber, S::recovering, false},
                {4.0, 0.3, S::good, false},
                {9.0, 0.3, S::good, false},
            }},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Each sequence gets a fresh detector, so no state leaks from one into the next.
        PostureDetector detector(sequence.config, sequence.baseline);
        run(detector, sequence.samples);
    }
}

TEST(PostureDetector, InconsistentThresholdsStopAfterEightStepsInBad)
{
    // A delta of 0.15 is both past the enter and at the exit threshold: bad and recovering
    // hand over to each other until the step cap ends the sample.
    DetectionConfig inconsistent = standard;
    // Enter now lies below exit, so the deltas from 0.1 to 0.2 satisfy both tests at once.
    inconsistent.enterThreshold = 0.1;
    inconsistent.exitThreshold = 0.2;
    PostureDetector detector(inconsistent, 0.0);
    run(detector,
        {
            {0.0, 0.15, S::suspectedBad, false},
            {2.0, 0.15, S::bad, true},
            {3.0, 0.15, S::bad, false},
        });
    // The handovers stamp the phase start with the time of the current sample, so it reads 3.0 and
    // not 2.0, when bad began. An even number of them also brings the state back to bad.
    EXPECT_EQ(detector.phaseStartTime(), 3.0);
    EXPECT_EQ(detector.lastWarningTime(), 2.0);

    // The bad step never gets past its exit test, so no further warning ever fires.
    run(detector, {{7.0, 0.15, S::bad, false}});
    EXPECT_EQ(detector.phaseStartTime(), 7.0);
}

TEST(PostureDetector, ResetInBadNeedsAFreshDelay)
{
    DetectionConfig smoothed = standard;
    // Light smoothing gives the detector a memory that reset has to clear: a kept 0.5 would blend
    // the next 0.3 into 0.46.
    smoothed.smoothingAlpha = 0.2;
    PostureDetector detector(smoothed, 0.0);
    run(detector,
        {
            {0.0, 0.5, S::suspectedBad, false},
            {2.0, 0.5, S::bad, true},
        });

    // Clears the state, both times and the smoothed pitch, but keeps the configuration and
    // baseline. With the old warning time of 2.0 also gone, the warning at 5.0 depends only on the
    // new delay that starts at 3.0.
    detector.reset();
    EXPECT_EQ(detector.state(), S::good);
    EXPECT_EQ(detector.phaseStartTime(), 0.0);
    EXPECT_EQ(detector.lastWarningTime(), 0.0);
    EXPECT_EQ(detector.smoother(), (PitchSmoother{0.2, std::nullopt}));
    EXPECT_EQ(detector.config(), smoothed);
    EXPECT_EQ(detector.baseline(), 0.0);

    // After the reset the first pitch is taken unsmoothed, and the head must pass through
    // suspected bad for the whole delay again.
    run(detector,
        {
            {3.0, 0.3, S::suspectedBad, false},
            {4.0, 0.3, S::suspectedBad, false},
            {5.0, 0.3, S::bad, true},
        });
}

TEST(PitchSmoother, FirstInputPassesThroughThenBlends)
{
    // Each later input moves the value by a fifth of the distance: 1.0 goes to 1.2 on an input of
    // 2.0, and then to 1.36.
    PitchSmoother smoother{0.2, std::nullopt};
    EXPECT_EQ(smoother.update(1.0), 1.0);
    EXPECT_DOUBLE_EQ(smoother.update(2.0), 1.2);
    EXPECT_DOUBLE_EQ(smoother.update(2.0), 1.36);

    // Drops the value but keeps alpha. If the 1.36 had stayed, the next input of -3.0 would give
    // 0.488.
    smoother.reset();
    EXPECT_FALSE(smoother.value.has_value());
    EXPECT_EQ(smoother.alpha, 0.2);
    EXPECT_EQ(smoother.update(-3.0), -3.0);

    // Equality covers alpha and the value, and a smoother without a value differs from one that
    // holds 0.0.
    EXPECT_EQ((PitchSmoother{0.2, std::nullopt}), (PitchSmoother{0.2, std::nullopt}));
    EXPECT_NE((PitchSmoother{0.2, std::nullopt}), (PitchSmoother{0.2, 0.0}));
    EXPECT_NE((PitchSmoother{0.2, 1.0}), (PitchSmoother{0.3, 1.0}));
}
