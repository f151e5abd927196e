/*
 * Reduces each motion sample to one pitch the detector can compare with a single baseline,
 * whichever calibration applies. Stored settings are first filtered into a calibration. Each
 * sample then passes the movement check, is matched to a context, is measured from that
 * calibration and loses the current margin. The detector's verdict comes back through noteOutcome,
 * which can raise the margin for later samples, so it belongs between one resolve and the next.
 * Movement is judged against the previous sample, which makes resolve depend on sample order.
 */
#include "app/engine/PostureInput.h"

#include "app/model/AppSettings.h"

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

// Anything else would leave every sample "uncalibrated" and detection silently off.
std::optional<GravityVector> gravityFrom(const std::optional<QList<double>>& stored)
{
    if (!stored || stored->size() != 3) {
        return std::nullopt;
    }
    const GravityVector vector{(*stored)[0], (*stored)[1], (*stored)[2]};
    return vector.hasDirection() ? std::optional(vector) : std::nullopt;
}

std::optional<double> baselineFrom(const AppSettings& settings)
{
    // A NaN or infinite baseline becomes absent, so it neither counts as a calibration nor spreads
    // into the pitch subtraction.
    return settings.baselinePitch && std::isfinite(*settings.baselinePitch) ? settings.baselinePitch : std::nullopt;
}

} // namespace

PostureCalibration PostureCalibration::from(const AppSettings& settings)
{
    return PostureCalibration{
        .upright = gravityFrom(settings.uprightGravity),
        .reclined = gravityFrom(settings.reclinedGravity),
        .baselinePitch = baselineFrom(settings),
    };
}

QStringList PostureCalibration::unusable(const AppSettings& settings)
{
    // Using the same filter as a session start keeps the log in step with what is judged. A value
    // that was never stored is not named.
    const PostureCalibration usable = from(settings);
    QStringList names;
    if (settings.baselinePitch && !usable.baselinePitch) {
        names.append(QStringLiteral("baseline pitch"));
    }
    if (settings.uprightGravity && !usable.upright) {
        names.append(QStringLiteral("upright gravity"));
    }
    if (settings.reclinedGravity && !usable.reclined) {
        names.append(QStringLiteral("reclined gravity"));
    }
    return names;
}

double PostureCalibration::detectorBaseline() const
{
    // In gravity mode resolve has already measured from the calibration; returning the baseline
    // here would subtract it twice.
    return usesGravity() ? 0.0 : baselinePitch.value_or(0.0);
}

PostureCalibration::ContextMatch PostureCalibration::nearestContext(const GravityVector& gravity) const
{
    ContextMatch match;
    if (upright && reclined) {
        const double toUpright = upright->angle(gravity);
        const double toReclined = reclined->angle(gravity);
        // Ties go to upright.
        match = toUpright > toReclined ? ContextMatch{PostureContext::reclined, toReclined}
                                       : ContextMatch{PostureContext::upright, toUpright};
    } else if (upright) {
        match = {PostureContext::upright, upright->angle(gravity)};
    } else if (reclined) {
        match = {PostureContext::reclined, reclined->angle(gravity)};
    }
    // The negated comparison also turns a NaN angle into uncalibrated, while exactly 60 degrees
    // still matches.
    if (!(match.angle <= contextLimit)) {
        match.context = PostureContext::uncalibrated;
    }
    return match;
}

void PostureInputResolver::reset()
{
    m_context = PostureContext::upright;
    m_adaptiveDipMargin = 0.0;
    forgetMovement();
}

void PostureInputResolver::forgetMovement()
{
    m_previousGravity.reset();
    m_previousGravityTime.reset();
}

bool PostureInputResolver::headMoved(const GravityVector& gravity, double timestamp)
{
    bool moved = false;
    if (m_previousGravity && m_previousGravityTime) {
        const double gap = timestamp - *m_previousGravityTime;
        // A zero gap would divide by zero, and a negative one would give a negative rate. Over a
        // long gap the average rate says little about movement.
        if (gap > 0.0 && gap <= longestMovementGap) {
            // Turning 0.1 rad in 0.1 s is 1 rad/s and counts as movement; the same turn in 0.5 s
            // is 0.2 rad/s and does not.
            moved = m_previousGravity->angle(gravity) / gap > movementRateLimit;
        }
    }
    // Stored even after a movement, so the next sample is compared with this one and judging
    // resumes once the head slows.
    m_previousGravity = gravity;
    m_previousGravityTime = timestamp;
    return moved;
}

double PostureInputResolver::margin(bool adaptive) const
{
    if (!adaptive) {
        return 0.0;
    }
    // After two recovered dips the margin is 4 degrees upright and 10 degrees reclined.
    return m_adaptiveDipMargin + (m_context == PostureContext::reclined ? reclinedExtraMargin : 0.0);
}

PostureInputResolver::Input PostureInputResolver::resolve(const PitchSample& sample, bool adaptive)
{
    const GravityVector gravity{sample.gravityX, sample.gravityY, sample.gravityZ};
    // Without gravity, the raw pitch is judged against the detector's baseline.
    double pitch = sample.pitch;
    if (m_calibration.usesGravity() && !(gravity == GravityVector{})) {
        if (headMoved(gravity, sample.timestamp)) {
            return Input{.moving = true};
        }
        const auto [context, angle] = m_calibration.nearestContext(gravity);
        if (context != PostureContext::uncalibrated) {
            m_context = context;
        }
        // The baseline belongs to the upright calibration, so a reclined sample uses its angle
        // instead. Upright, a pitch of 0.50 with a baseline of 0.20 gives 0.30.
        pitch = context != PostureContext::reclined && m_calibration.baselinePitch
            ? sample.pitch - *m_calibration.baselinePitch
            : angle;
    }
    // Read after the context update, so the sample that switches to reclined already gets the
    // extra margin.
    const double dipMargin = margin(adaptive);
    return Input{
        .resolvedPitch = pitch,
        .judged = PitchSample{.pitch = dipMargin > 0.0 ? pitch - dipMargin : pitch, .timestamp = sample.timestamp},
    };
}

void PostureInputResolver::noteOutcome(PostureState previous, PostureState current, bool warningFired, bool adaptive)
{
    // A dip that came back by itself was probably a glance down: ask a little more next time.
    if (adaptive && previous == PostureState::suspectedBad && current == PostureState::good && !warningFired) {
        // Four recovered dips reach the 8 degree cap. The margin does not shrink during a session;
        // reset clears it.
        m_adaptiveDipMargin = std::min(m_adaptiveDipMargin + adaptiveMarginStep, adaptiveMarginCap);
    }
}

} // namespace stelvane
