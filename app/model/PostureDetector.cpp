/*
 * Smooths each pitch, subtracts the baseline and feeds the difference to a state machine that
 * decides when a warning fires. One sample can pass through several states, because a step that
 * returns true is followed by another with the same difference and time. Waits are differences
 * between timestamps, not counts of samples. The phase start time serves both the suspected-bad
 * delay and the recovery debounce, which never run at once.
 */
#include "app/model/PostureDetector.h"

namespace stelvane {

PostureDetector::PostureDetector(const DetectionConfig& config, double baseline)
    : m_config(config)
    , m_baseline(baseline)
    , m_smoother{config.smoothingAlpha, std::nullopt}
{
}

PostureDetector::Result PostureDetector::process(const PitchSample& sample)
{
    // Smoothed once per sample, before the loop; further steps reuse delta, so a state change does
    // not blend the same pitch in twice.
    const double delta = m_smoother.update(sample.pitch) - m_baseline;
    const double t = sample.timestamp;
    bool warningFired = false;
    for (int steps = 0; steps < maximumStepsPerSample; ++steps) {
        if (!step(delta, t, warningFired)) {
            break;
        }
    }
    return {m_state, warningFired};
}

void PostureDetector::reset()
{
    m_state = PostureState::good;
    m_smoother.reset();
    m_phaseStartTime = 0.0;
    m_lastWarningTime = 0.0;
}

// Every comparison is written so that a NaN delta fails it, and a negative elapsed time
// (timestamps going backwards) triggers nothing.
bool PostureDetector::step(double delta, double t, bool& warningFired)
{
    switch (m_state) {
    case PostureState::good:
        if (delta >= m_config.enterThreshold) {
            m_state = PostureState::suspectedBad;
            m_phaseStartTime = t;
            // The extra step lets a warning delay of 0 fire on this very sample.
            return true;
        }
        return false;
    case PostureState::suspectedBad:
        if (delta < m_config.enterThreshold) {
            m_state = PostureState::good;
        } else if (t - m_phaseStartTime >= m_config.warningDelay) {
            m_state = PostureState::bad;
            // Repeat warnings are timed from here, the moment of the first one.
            m_lastWarningTime = t;
            warningFired = true;
        }
        return false;
    case PostureState::bad:
        if (delta <= m_config.exitThreshold) {
            m_state = PostureState::recovering;
            m_phaseStartTime = t;
            return true;
        }
        if (t - m_lastWarningTime >= m_config.warningInterval) {
            m_lastWarningTime = t;
            warningFired = true;
        }
        return false;
    case PostureState::recovering:
        if (delta >= m_config.enterThreshold) {
            // Straight back to bad: no new delay, the warning interval still counts from the
            // last warning.
            m_state = PostureState::bad;
            return true;
        }
        // A delta between the two thresholds restarts the debounce, so separate short dips to the
        // exit threshold do not add up to a recovery.
        if (delta > m_config.exitThreshold) {
            m_phaseStartTime = t;
        } else if (t - m_phaseStartTime >= m_config.recoveryDebounce) {
            m_state = PostureState::good;
        }
        return false;
    }
    return false;
}

} // namespace stelvane
