#pragma once

#include "app/foundation/Angles.h"
#include "app/model/GravityVector.h"
#include "app/model/PitchSample.h"
#include "app/model/PostureContext.h"
#include "app/model/PostureState.h"

#include <QStringList>

#include <numbers>
#include <optional>

namespace stelvane {

struct AppSettings;

// The calibration a session is judged against, read from the settings at a start and at every
// reload. Only usable stored values count: a gravity list of exactly three finite numbers that
// give a direction, a finite baseline. Angles in radians, gravity in g.
struct PostureCalibration {
    std::optional<GravityVector> upright{};
    std::optional<GravityVector> reclined{};
    // The neutral pitch of the upright calibration.
    std::optional<double> baselinePitch{};

    static PostureCalibration from(const AppSettings& settings);
    // The stored values that cannot be used ("baseline pitch", "upright gravity", "reclined
    // gravity"), for the log; empty when all can.
    static QStringList unusable(const AppSettings& settings);

    // Anything usable: a session can start.
    bool isCalibrated() const { return baselinePitch || upright || reclined; }
    // Samples are judged by their gravity against a calibrated direction.
    bool usesGravity() const { return upright || reclined; }
    // What the detector measures the drop from: 0 in gravity mode (the input is already
    // measured from the calibration) and without a baseline, else the baseline.
    double detectorBaseline() const;

    // Farther than this from every calibrated direction, no calibration applies.
    static constexpr double contextLimit = std::numbers::pi / 3.0;
    struct ContextMatch {
        // Uncalibrated without a calibrated direction or beyond contextLimit.
        PostureContext context = PostureContext::uncalibrated;
        // To the nearer calibrated direction (0 without one), also beyond the limit.
        double angle = 0.0;
    };
    // The calibrated direction nearest `gravity`; with both stored, a tie goes to upright.
    ContextMatch nearestContext(const GravityVector& gravity) const;

    friend bool operator==(const PostureCalibration&, const PostureCalibration&) = default;
};

// Turns a motion sample into the pitch the posture detector judges. In gravity mode it skips
// samples taken while the head turns fast and picks the upright or reclined calibration
// nearest the live gravity (within 60 degrees); with adaptive sensitivity it asks for a deeper
// drop after dips that ended by themselves, and for 6 degrees more when reclined.
//
// A plain value for one session: `reset` starts a session (context upright, no margin), a
// reload replaces the calibration and forgets the previous gravity but keeps the context and
// the margin. Angles in radians, times in seconds of the sample clock.
class PostureInputResolver {
public:
    // Gravity turning faster than this (rad/s) is a head movement, not a posture.
    static constexpr double movementRateLimit = 0.5;
    // Movement is only judged over gaps up to this many seconds.
    static constexpr double longestMovementGap = 2.0;
    static constexpr double reclinedExtraMargin = radiansFromDegrees(6.0);
    static constexpr double adaptiveMarginStep = radiansFromDegrees(2.0);
    static constexpr double adaptiveMarginCap = radiansFromDegrees(8.0);

    struct Input {
        // The head turned fast: the sample is not judged and accounts no time.
        bool moving = false;
        // The pitch measured from the calibration: what screens are shown.
        double resolvedPitch = 0.0;
        // What the detector judges: the resolved pitch less the margin (pitch and timestamp
        // only).
        PitchSample judged{};
    };

    void setCalibration(const PostureCalibration& calibration) { m_calibration = calibration; }
    const PostureCalibration& calibration() const { return m_calibration; }

    // A new session: upright, no margin, no previous gravity.
    void reset();
    // A reload: the next sample's movement is judged from scratch.
    void forgetMovement();

    // Reads a valid sample; may change the context.
    Input resolve(const PitchSample& sample, bool adaptive);
    // After the detector judged the sample: a suspected dip that came back to good without a
    // warning raises the margin by 2 degrees, up to 8.
    void noteOutcome(PostureState previous, PostureState current, bool warningFired, bool adaptive);

    // The calibration the last calibrated sample matched; an uncalibrated one keeps it.
    PostureContext context() const { return m_context; }
    double adaptiveDipMargin() const { return m_adaptiveDipMargin; }

private:
    bool headMoved(const GravityVector& gravity, double timestamp);
    double margin(bool adaptive) const;

    PostureCalibration m_calibration;
    PostureContext m_context = PostureContext::upright;
    double m_adaptiveDipMargin = 0.0;
    std::optional<GravityVector> m_previousGravity;
    std::optional<double> m_previousGravityTime;
};

} // namespace stelvane
