/*
 * Runs the calibration screen: it claims head motion while open, collects a window of pitch and
 * gravity samples for a chosen posture, checks that the head held still and writes the averages
 * into the settings. begin() takes the claim and the sample stream, startCapture() arms the
 * buffers, and handleSample() fills them until the window has passed or a timer ends the wait.
 * finishCapture() then stores the result and reloads the detector, or leaves a message for a
 * retry. rederive() recomputes the detected context and the guidance, so the fields it reads must
 * be assigned before it runs.
 */
#include "app/screen_models/CalibrationViewModel.h"

#include "app/engine/SessionCalibrating.h"
#include "app/model/AppSettings.h"
#include "app/services/MotionProviding.h"
#include "app/services/SampleStream.h"
#include "app/storage/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

GravityVector gravityOf(const PitchSample& sample)
{
    return {sample.gravityX, sample.gravityY, sample.gravityZ};
}

// A feed without full head tracking sends a zero gravity vector; it still counts for the pitch.
bool isZero(const GravityVector& gravity)
{
    return gravity == GravityVector{};
}

QList<double> storedForm(const GravityVector& gravity)
{
    return {gravity.x, gravity.y, gravity.z};
}

// Taken from the smallest, so a capture of huge but close pitches cannot overflow the sum.
double meanOf(std::span<const double> values)
{
    // Needs at least one value, since the minimum of an empty span cannot be dereferenced;
    // validateCapture turns away short captures before this runs. Pitches 0.25, 0.5 and 0.75 give
    // offsets 0, 0.25 and 0.5, so the mean is 0.25 + 0.75 / 3 = 0.5.
    const double smallest = *std::ranges::min_element(values);
    double offsets = 0.0;
    for (const double value : values) {
        offsets += value - smallest;
    }
    return smallest + offsets / static_cast<double>(values.size());
}

} // namespace

const QString CalibrationViewModel::notEnoughMotionMessage
    = QStringLiteral("Not enough head motion came through. Check your headset is on, then try again.");
const QString CalibrationViewModel::movedMessage
    = QStringLiteral("You moved during the capture. Hold still for a second, then try again.");
const QString CalibrationViewModel::reclinedNeedsGravityMessage
    = QStringLiteral("Lying-down calibration needs full head tracking. Try again with your headset on.");
const QString CalibrationViewModel::wornHeadsetGuidance
    = QStringLiteral("Put your headset on and hold still. Head motion only streams while it's worn \u2014 and allow "
                     "Motion access if Stelvane asks.");
const QString CalibrationViewModel::connectHeadsetGuidance = QStringLiteral(
    "Connect a compatible head-tracking headset and put it on, then settle into position to calibrate.");
const QString CalibrationViewModel::permissionGuidance
    = QStringLiteral("Motion access is off. Enable it in System Settings \u25B8 Privacy & Security \u25B8 Motion & "
                     "Fitness, then return here.");

QString CalibrationViewModel::wornGuidance(const HeadMotionOrigin& origin)
{
    // An origin without a phrase of its own gets the general headset wording; the other message
    // helpers that take an origin fall back in the same way.
    const std::optional<QString> source = origin.sourcePhrase();
    return source ? QStringLiteral("Hold still. Head motion from %1 comes through in a moment.").arg(*source)
                  : wornHeadsetGuidance;
}

QString CalibrationViewModel::connectGuidance(const HeadMotionOrigin& origin, MotionAvailability availability)
{
    const std::optional<QString> missing = origin.missingMotionText(availability);
    if (!missing) {
        return connectHeadsetGuidance;
    }
    // Settling into position does not help a source that cannot be used.
    return availability == MotionAvailability::unsupported
        ? *missing
        : *missing + QStringLiteral(" Then settle into position to calibrate.");
}

QString CalibrationViewModel::notEnoughMotion(const HeadMotionOrigin& origin)
{
    const std::optional<QString> source = origin.sourcePhrase();
    return source ? QStringLiteral("Not enough head motion came through from %1. Try again.").arg(*source)
                  : notEnoughMotionMessage;
}

QString CalibrationViewModel::reclinedNeedsGravity(const HeadMotionOrigin& origin)
{
    const std::optional<QString> source = origin.sourcePhrase();
    return source
        ? QStringLiteral("Lying-down calibration needs full head tracking, which %1 doesn't send.").arg(*source)
        : reclinedNeedsGravityMessage;
}

CalibrationViewModel::CalibrationViewModel(Services services, QObject* parent)
    : ScreenModel(parent)
    , m_motion(services.motion)
    , m_settings(services.settings)
    , m_session(services.session)
    , m_scheduler(services.scheduler)
    , m_calibration(PostureCalibration::from(m_settings.settings()))
{
    // Gives the guidance and context their first values before any signal has arrived.
    rederive();
    connect(&m_settings, &SettingsStore::settingsChanged, this, [this] {
        Batch batch(*this);
        followSettings();
    });
    m_session.observeHeadphones(this, [this] {
        Batch batch(*this);
        rederive();
    });
    // A source that becomes usable while the screen is open (a port another program let go
    // of) is taken up without another "Try Again".
    connect(&m_motion, &MotionProviding::availabilityChanged, this, [this] {
        if (isOpen()) {
            Batch batch(*this);
            followAvailability();
        }
    });
}

// The stream goes before the claim because its handler captures this model.
CalibrationViewModel::~CalibrationViewModel()
{
    // A screen still open at shutdown leaves its claim; the motion source outlives the model.
    m_stream.reset();
    if (m_holdsMotion) {
        m_motion.stop();
    }
}

void CalibrationViewModel::refresh()
{
    followSettings();
}

void CalibrationViewModel::followSettings()
{
    // The new calibration has to be in place before rederive() matches the current gravity against
    // it.
    assign(m_calibration, PostureCalibration::from(m_settings.settings()));
    rederive();
}

// Calling this again while the screen is open keeps a running capture and takes no second claim,
// as every step that claims something tests its own state first.
void CalibrationViewModel::begin()
{
    Batch batch(*this);
    if (!isOpen()) {
        // Opened afresh: a capture the last closing interrupted, or a finished one, is not
        // picked up again.
        cancelTimeout();
        m_capturing = false;
        m_captureStart.reset();
        clearBuffers();
        assign(m_phase, Phase::idle);
        assign(m_failureMessage, std::nullopt);
    }
    if (!m_session.isCalibrating()) {
        // The flag changes before updateConnectionState() here and in end(), so that call meets
        // the new value.
        m_session.setIsCalibrating(true);
        m_session.stopAutoStartProbe();
        m_session.updateConnectionState();
    }
    if (!m_holdsMotion) {
        // Keeps the answer of start(). While it is false, followAvailability() may try again; once
        // it is true, exactly one stop() is owed, by end() or by the destructor.
        m_holdsMotion = m_motion.start();
    }
    m_motion.refreshAvailability();
    assign(m_availability, m_motion.availability());
    const std::optional<PitchSample> latest = m_motion.latestSample();
    // Without a latest sample both readings are cleared, so values from an earlier opening do not
    // linger.
    assign(m_currentPitch, latest ? std::optional(latest->pitch) : std::nullopt);
    assign(m_currentGravity, latest ? std::optional(gravityOf(*latest)) : std::nullopt);
    if (!m_stream) {
        m_stream = m_motion.samples();
        m_stream->setHandler([this](const PitchSample& sample) { handleSample(sample); });
    }
    rederive();
}

// Leaves the phase, message and buffers as they are; begin() clears them on the next fresh
// opening.
void CalibrationViewModel::end()
{
    Batch batch(*this);
    m_stream.reset();
    cancelTimeout();
    m_capturing = false;
    if (m_holdsMotion) {
        m_holdsMotion = false;
        m_motion.stop();
    }
    if (m_session.isCalibrating()) {
        m_session.setIsCalibrating(false);
        m_session.updateConnectionState();
    }
}

void CalibrationViewModel::handleSample(const PitchSample& sample)
{
    if (!sample.isValid()) {
        return;
    }
    Batch batch(*this, Emit::nextTurn);
    assign(m_availability, m_motion.availability());
    assign(m_currentPitch, sample.pitch);
    const GravityVector gravity = gravityOf(sample);
    const bool hasGravity = !isZero(gravity);
    // A zero vector leaves the last real gravity in place, so the detected context does not drop
    // to uncalibrated because of one such sample.
    if (hasGravity) {
        assign(m_currentGravity, gravity);
    }
    rederive();
    if (!m_capturing) {
        return;
    }
    // The window runs on sample timestamps from the first valid sample, not from the button press.
    // If that sample is stamped 10.0, the capture ends with the first one stamped 10.0 +
    // captureWindow or later, and that sample is still part of the averages.
    if (!m_captureStart) {
        m_captureStart = sample.timestamp;
    }
    m_pitchBuffer.push_back(sample.pitch);
    if (hasGravity) {
        m_gravityBuffer.push_back(gravity);
    }
    if (sample.timestamp - *m_captureStart >= captureWindow) {
        finishCapture();
    }
}

void CalibrationViewModel::startCapture(PostureContext target)
{
    // A capture can start from idle or straight after a success, but a running one is not
    // restarted.
    if (m_availability != MotionAvailability::available || m_phase == Phase::capturing) {
        return;
    }
    Batch batch(*this);
    assign(m_captureTarget, target);
    clearBuffers();
    m_captureStart.reset();
    assign(m_failureMessage, std::nullopt);
    // m_capturing is what lets samples into the buffers, while m_phase is the state shown; both
    // have to change together here.
    m_capturing = true;
    assign(m_phase, Phase::capturing);
    scheduleTimeout();
}

// Abandons the capture without storing anything. A failure message already shown stays until the
// next capture starts or the screen is opened afresh.
void CalibrationViewModel::resetCapture()
{
    Batch batch(*this);
    cancelTimeout();
    m_capturing = false;
    clearBuffers();
    assign(m_phase, Phase::idle);
}

void CalibrationViewModel::refreshAvailability()
{
    Batch batch(*this);
    // Re-read before claiming: a running source no longer re-reads its state.
    m_motion.refreshAvailability();
    followAvailability();
}

void CalibrationViewModel::followAvailability()
{
    // On a closed screen nothing is claimed, though availability and guidance are still brought up
    // to date.
    if (isOpen() && !m_holdsMotion) {
        m_holdsMotion = m_motion.start();
    }
    assign(m_availability, m_motion.availability());
    rederive();
}

void CalibrationViewModel::scheduleTimeout()
{
    cancelTimeout();
    // The window can only close when a sample arrives, so a feed that falls silent would otherwise
    // leave the screen capturing for good. The timer finishes with whatever has been collected,
    // and validation decides whether that is enough.
    m_timeoutTask = m_scheduler.schedule(captureFallback, this, [this] {
        // This task is already running, so its handle is dropped before finishCapture() cancels
        // the pending timeout.
        m_timeoutTask = {};
        if (m_capturing) {
            Batch batch(*this);
            finishCapture();
        }
    });
}

void CalibrationViewModel::cancelTimeout()
{
    m_timeoutTask.cancel();
    m_timeoutTask = {};
}

void CalibrationViewModel::finishCapture()
{
    // Either a sample or the timer can lead here. Clearing the flag and cancelling the timer first
    // ensures that one capture is finished once.
    m_capturing = false;
    cancelTimeout();
    if (const auto failure = validateCapture(m_pitchBuffer, m_gravityBuffer, m_motion.origin())) {
        failCapture(*failure);
        return;
    }
    const std::optional<GravityVector> mean = averageGravity(m_gravityBuffer);
    // There is no mean when no sample carried gravity or when the vectors cancel out; the pitch
    // may still be usable by itself.
    if (!mean) {
        assign(m_phase, storePitchOnlyCalibration());
        return;
    }
    const bool reclined = m_captureTarget == PostureContext::reclined;
    // Taken before the buffers are cleared, as meanOf() cannot work on an empty one.
    const double baseline = meanOf(m_pitchBuffer);
    clearBuffers();
    storeCalibration([&](AppSettings& settings) {
        if (reclined) {
            // The baseline pitch belongs to sitting.
            settings.reclinedGravity = storedForm(*mean);
        } else {
            settings.uprightGravity = storedForm(*mean);
            settings.baselinePitch = baseline;
        }
    });
    assign(m_phase, Phase::success);
}

CalibrationViewModel::Phase CalibrationViewModel::storePitchOnlyCalibration()
{
    // Lying down is stored purely as a gravity direction, so pitch alone has nothing to offer it.
    // An upright capture can still update the baseline pitch, and any upright gravity stored
    // earlier stays as it was.
    if (m_captureTarget == PostureContext::reclined) {
        clearBuffers();
        assign(m_failureMessage, reclinedNeedsGravity(m_motion.origin()));
        return Phase::idle;
    }
    const double baseline = meanOf(m_pitchBuffer);
    clearBuffers();
    storeCalibration([&](AppSettings& settings) { settings.baselinePitch = baseline; });
    return Phase::success;
}

void CalibrationViewModel::failCapture(const QString& message)
{
    clearBuffers();
    assign(m_failureMessage, message);
    // Back to idle rather than a separate failed state, so startCapture() accepts another try at
    // once.
    assign(m_phase, Phase::idle);
}

void CalibrationViewModel::clearBuffers()
{
    // clear() keeps the capacity, so the next capture does not allocate again.
    m_pitchBuffer.clear();
    m_gravityBuffer.clear();
}

template <typename Change>
void CalibrationViewModel::storeCalibration(Change change)
{
    // Works on a copy so that the new values and the first-calibration note reach the store in a
    // single change. The detector is reloaded last, once the settings hold the new calibration.
    AppSettings settings = m_settings.settings();
    change(settings);
    settings.noteFirstCalibration(m_scheduler.now());
    m_settings.setSettings(settings);
    m_session.reloadDetector();
}

std::optional<QString> CalibrationViewModel::validateCapture(
    std::span<const double> pitches, std::span<const GravityVector> gravities, const HeadMotionOrigin& origin)
{
    // Only pitches are counted, because a feed without gravity is still allowed to calibrate
    // sitting.
    if (pitches.size() < minimumSamples) {
        return notEnoughMotion(origin);
    }
    const auto [lowest, highest] = std::ranges::minmax_element(pitches);
    // Each vector is compared with the mean direction, not with the others, so two readings on
    // opposite sides of it may lie up to twice the limit apart.
    if (const auto mean = averageGravity(gravities)) {
        // angle() is 0 for a vector too short to have a direction.
        const bool strayed = std::ranges::any_of(
            gravities, [&](const GravityVector& gravity) { return gravity.angle(*mean) > stillnessLimit; });
        if (strayed) {
            return movedMessage;
        }
    }
    // Pitch is judged by its whole spread instead: with lowest 3 and highest 5 the value tested is
    // 2, and a spread exactly at the limit passes.
    if (*highest - *lowest > stillnessLimit) {
        return movedMessage;
    }
    return std::nullopt;
}

std::optional<GravityVector> CalibrationViewModel::averageGravity(std::span<const GravityVector> gravities)
{
    if (gravities.empty()) {
        return std::nullopt;
    }
    GravityVector sum;
    for (const GravityVector& gravity : gravities) {
        sum.x += gravity.x;
        sum.y += gravity.y;
        sum.z += gravity.z;
    }
    const auto count = static_cast<double>(gravities.size());
    const GravityVector mean{sum.x / count, sum.y / count, sum.z / count};
    // Also refuses a sum that overflowed.
    if (!mean.hasDirection()) {
        return std::nullopt;
    }
    // Scaled to length 1 so that just the direction is stored: a mean of (0, 0, -0.5) has length
    // 0.5 and becomes (0, 0, -1). The direction check above has to come first, or a zero mean
    // would be divided by zero.
    const double length = std::sqrt((mean.x * mean.x + mean.y * mean.y) + mean.z * mean.z);
    return GravityVector{mean.x / length, mean.y / length, mean.z / length};
}

void CalibrationViewModel::rederive()
{
    assign(m_detectedContext,
        m_currentGravity ? m_calibration.nearestContext(*m_currentGravity).context : PostureContext::uncalibrated);
    // Stays empty while motion is available, which removes any guidance shown before.
    std::optional<QString> guidance;
    switch (m_availability) {
    case MotionAvailability::available:
        break;
    case MotionAvailability::noDevice:
    case MotionAvailability::unsupported:
        // With headphones connected, the missing motion is put down to waiting for the feed;
        // otherwise the text asks for a source to be connected or says why it cannot be used.
        guidance = m_session.headphonesConnected() ? wornGuidance(m_motion.origin())
                                                   : connectGuidance(m_motion.origin(), m_availability);
        break;
    case MotionAvailability::permissionDenied:
        guidance = permissionGuidance;
        break;
    }
    assign(m_guidanceText, guidance);
}

} // namespace stelvane
