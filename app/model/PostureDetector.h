#pragma once

#include "app/model/DetectionConfig.h"
#include "app/model/PitchSample.h"
#include "app/model/PitchSmoother.h"
#include "app/model/PostureState.h"

namespace stelvane {

// Turns one session's stream of head-pitch samples into a posture state and warnings. Starts
// in `good`; the config and the baseline (calibrated neutral pitch, radians) are fixed for
// its life. Times are seconds on the sample clock. Main thread only.
class PostureDetector {
public:
    struct Result {
        PostureState state = PostureState::good;
        bool warningFired = false;

        friend bool operator==(const Result&, const Result&) = default;
    };

    PostureDetector(const DetectionConfig& config, double baseline);
    PostureDetector(const PostureDetector&) = delete;
    PostureDetector& operator=(const PostureDetector&) = delete;

    // Reads only the sample's pitch and timestamp; fires at most one warning per sample.
    // Allocates nothing.
    Result process(const PitchSample& sample);

    // Back to `good` with an empty smoother and both times at 0; config and baseline stay.
    void reset();

    PostureState state() const { return m_state; }
    const DetectionConfig& config() const { return m_config; }
    double baseline() const { return m_baseline; }
    const PitchSmoother& smoother() const { return m_smoother; }
    // When the current suspected-bad phase began, or the recovery debounce last (re)started.
    double phaseStartTime() const { return m_phaseStartTime; }
    double lastWarningTime() const { return m_lastWarningTime; }

    // A sample never runs more steps than this, even when inconsistent thresholds would
    // bounce between bad and recovering for ever.
    static constexpr int maximumStepsPerSample = 8;

private:
    // Runs one step of the state machine; true when another step should run for this sample.
    bool step(double delta, double t, bool& warningFired);

    PostureState m_state = PostureState::good;
    DetectionConfig m_config;
    double m_baseline = 0.0;
    PitchSmoother m_smoother;
    double m_phaseStartTime = 0.0;
    double m_lastWarningTime = 0.0;
};

} // namespace stelvane
