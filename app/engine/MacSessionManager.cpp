#include "app/engine/MacSessionManager.h"

#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"
#include "app/model/AppSettings.h"
#include "app/model/NeckLoad.h"
#include "app/services/AudioFeedbackProviding.h"
#include "app/services/MotionProviding.h"
#include "app/services/NotificationProviding.h"
#include "app/services/SampleStream.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContext.h"
#include "app/storage/SettingsStore.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace stelvane {

namespace {

using namespace std::chrono_literals;

constexpr double radiansPerDegree = std::numbers::pi / 180.0;

// Gravity turning faster than this (rad/s) is a head movement, not a posture.
constexpr double movementRateLimit = 0.5;
// Farther than this from every calibration, no calibration applies.
constexpr double contextLimit = std::numbers::pi / 3.0;
constexpr double reclinedExtraMargin = 6.0 * radiansPerDegree;
constexpr double adaptiveMarginStep = 2.0 * radiansPerDegree;
constexpr double adaptiveMarginCap = 8.0 * radiansPerDegree;
// Longer gaps between samples (seconds) account no time.
constexpr double longestAccountedGap = 2.0;
// One series point at most this often, in monitored seconds.
constexpr double seriesSpacing = 5.0;
constexpr double reportedSmootherAlpha = 0.2;
// Warnings within this many sample-clock seconds count towards a pile-up.
constexpr double warningWindow = 300.0;
// More warnings than this in the window prompt a break.
constexpr std::size_t warningPileUp = 3;
constexpr double sessionFinishedMinimum = 60.0;
constexpr double goodRatioMinimum = 20.0;

// A stored calibration vector counts only with exactly three components that give a direction;
// anything else would leave every sample "uncalibrated" and detection silently off.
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
    return settings.baselinePitch && std::isfinite(*settings.baselinePitch) ? settings.baselinePitch : std::nullopt;
}

bool isCalibrated(const AppSettings& settings)
{
    return baselineFrom(settings) || gravityFrom(settings.uprightGravity) || gravityFrom(settings.reclinedGravity);
}

// Which stored calibration values cannot be used, for the log; empty when all can.
QStringList unusableCalibration(const AppSettings& settings)
{
    QStringList unusable;
    if (settings.baselinePitch && !baselineFrom(settings)) {
        unusable.append(QStringLiteral("baseline pitch"));
    }
    if (settings.uprightGravity && !gravityFrom(settings.uprightGravity)) {
        unusable.append(QStringLiteral("upright gravity"));
    }
    if (settings.reclinedGravity && !gravityFrom(settings.reclinedGravity)) {
        unusable.append(QStringLiteral("reclined gravity"));
    }
    return unusable;
}

const QString unusableCalibrationMessage = QStringLiteral("The saved calibration can't be used. Calibrate again.");

GravityVector gravityOf(const PitchSample& sample)
{
    return GravityVector{sample.gravityX, sample.gravityY, sample.gravityZ};
}

// A sample the detector judges: only pitch and timestamp carry meaning.
PitchSample judgedSample(double pitch, double timestamp)
{
    return PitchSample{.pitch = pitch, .timestamp = timestamp};
}

} // namespace

MacSessionManager::MacSessionManager(MotionProviding& motion, AudioFeedbackProviding& audio,
    NotificationProviding& notifications, SettingsStore& settings, HistoryStore& history, Scheduler& scheduler,
    QObject* parent)
    : QObject(parent)
    , m_motion(motion)
    , m_audio(audio)
    , m_notifications(notifications)
    , m_settings(settings)
    , m_history(history)
    , m_scheduler(scheduler)
    , m_reportedSmoother{reportedSmootherAlpha, std::nullopt}
{
    // A calibration that becomes usable, or stops being so, shows in the connection state.
    connect(&m_settings, &SettingsStore::settingsChanged, this, &MacSessionManager::updateConnectionState);
    updateConnectionState();
}

MacSessionManager::~MacSessionManager()
{
    // Every claim is released exactly once, also when the process ends mid-session.
    releaseSession();
    stopAutoStartProbe();
}

template <class T>
void MacSessionManager::assign(T& field, const T& value, void (MacSessionManager::*changed)())
{
    if (assignIfChanged(field, value)) {
        (this->*changed)();
    }
}

// --- Control

bool MacSessionManager::shouldAutoStart() const
{
    const AppSettings& settings = m_settings.settings();
    return settings.autoStartOnConnect && isCalibrated(settings) && !m_isMonitoring && !m_isCalibrating
        && !m_autoStartSuppressed;
}

void MacSessionManager::updateConnectionState()
{
    AppConnectionState state;
    if (m_isMonitoring) {
        if (m_pauseReason) {
            state = AppConnectionState::paused();
        } else if (m_postureState == PostureState::bad || m_postureState == PostureState::recovering) {
            state = AppConnectionState::warning();
        } else {
            state = AppConnectionState::monitoring();
        }
    } else if (m_isCalibrating) {
        state = AppConnectionState::calibrating();
    } else if (const AppSettings& settings = m_settings.settings();
        !isCalibrated(settings) && !unusableCalibration(settings).isEmpty()) {
        state = AppConnectionState::error(unusableCalibrationMessage);
    } else {
        switch (m_motion.availability()) {
        case MotionAvailability::available:
            state = AppConnectionState::ready();
            break;
        case MotionAvailability::noDevice:
            state = m_headphonesConnected ? AppConnectionState::ready() : AppConnectionState::disconnected();
            break;
        case MotionAvailability::unsupported:
            state = m_headphonesConnected
                ? AppConnectionState::ready()
                : AppConnectionState::error(QStringLiteral("Headset motion isn't supported on this Mac."));
            break;
        case MotionAvailability::permissionDenied:
            state = AppConnectionState::error(QStringLiteral(
                "Motion access is off. Turn it on in System Settings ▸ Privacy & Security ▸ Motion & Fitness."));
            break;
        }
    }
    assign(m_connectionState, state, &MacSessionManager::connectionStateChanged);
}

void MacSessionManager::startMonitoring()
{
    if (m_isMonitoring) {
        return;
    }
    if (!isCalibrated(m_settings.settings())) {
        if (const QStringList unusable = unusableCalibration(m_settings.settings()); !unusable.isEmpty()) {
            qCWarning(lcSession).noquote() << QStringLiteral("Not monitoring: the stored %1 cannot be used")
                                                  .arg(unusable.join(QStringLiteral(" and ")));
        }
        return;
    }
    if (!m_motion.start()) {
        updateConnectionState();
        if (m_motion.availability() == MotionAvailability::unsupported) {
            assign(m_connectionState,
                AppConnectionState::error(QStringLiteral("This headset doesn't report head motion.")),
                &MacSessionManager::connectionStateChanged);
        }
        return;
    }
    m_holdsMotion = true;
    stopAutoStartProbe();
    m_disconnectGraceTask.cancel();
    m_disconnectGraceTask = {};

    resetSessionStats();
    configureDetector();
    setIsMonitoring(true);
    setPauseReason(std::nullopt);
    const Date now = m_scheduler.now();
    assign(m_sessionStart, std::optional(now), &MacSessionManager::sessionStartChanged);
    m_lastSampleWallClock = now;

    startSampleTask();
    scheduleTick();
    updateConnectionState();
    if (m_onMonitoringChanged) {
        m_onMonitoringChanged(true);
    }
    requestNotificationsOnFirstStart();
}

void MacSessionManager::releaseSession()
{
    m_disconnectGraceTask.cancel();
    m_disconnectGraceTask = {};
    m_sampleStream.reset();
    m_tickTask.cancel();
    m_tickTask = {};
    if (m_holdsMotion) {
        m_holdsMotion = false;
        m_motion.stop();
    }
}

void MacSessionManager::stopMonitoring()
{
    if (!m_isMonitoring) {
        return;
    }
    releaseSession();
    updateLongestStreaks();
    const std::optional<PostureSession> record = saveSession();

    setIsMonitoring(false);
    setPauseReason(std::nullopt);
    m_detector.reset();
    m_lastSampleTimestamp.reset();
    m_lastSampleWallClock.reset();
    setPostureState(PostureState::good);
    assign(m_breakDue, false, &MacSessionManager::breakDueChanged);
    assign(m_isOnBreak, false, &MacSessionManager::isOnBreakChanged);
    m_breakReferenceTimestamp.reset();
    m_recentWarningTimestamps.clear();
    updateConnectionState();

    if (m_onMonitoringChanged) {
        m_onMonitoringChanged(false);
    }
    if (record && record->totalDuration() >= sessionFinishedMinimum && m_onSessionFinished) {
        m_onSessionFinished(*record);
    }
}

void MacSessionManager::discardSession()
{
    if (!m_isMonitoring) {
        return;
    }
    releaseSession();
    resetSessionStats();
    setIsMonitoring(false);
    setPauseReason(std::nullopt);
    m_detector.reset();
    assign(m_sessionStart, std::optional<Date>{}, &MacSessionManager::sessionStartChanged);
    updateConnectionState();
    if (m_onMonitoringChanged) {
        m_onMonitoringChanged(false);
    }
}

void MacSessionManager::updateLongestStreaks()
{
    m_longestGoodStreak = std::max(m_longestGoodStreak, m_currentGoodStreak);
    m_longestPoorStreak = std::max(m_longestPoorStreak, m_currentPoorStreak);
}

void MacSessionManager::pause(SessionPauseReason reason)
{
    if (!m_isMonitoring) {
        return;
    }
    if (m_isOnBreak) {
        // Either reason ends the break uncounted.
        assign(m_isOnBreak, false, &MacSessionManager::isOnBreakChanged);
        setPauseReason(reason);
        updateConnectionState();
        return;
    }
    if (m_pauseReason == SessionPauseReason::user && reason == SessionPauseReason::system) {
        return;
    }
    if (m_pauseReason == reason) {
        return;
    }
    const bool wasRunning = !m_pauseReason;
    setPauseReason(reason);
    if (wasRunning) {
        updateLongestStreaks();
        m_lastSampleTimestamp.reset();
    }
    updateConnectionState();
}

void MacSessionManager::resume(SessionPauseReason reason)
{
    if (!m_isMonitoring || !m_pauseReason
        || (m_pauseReason == SessionPauseReason::user && reason == SessionPauseReason::system)) {
        return;
    }
    setPauseReason(std::nullopt);
    assign(m_isOnBreak, false, &MacSessionManager::isOnBreakChanged);
    m_lastSampleTimestamp.reset();
    m_lastSampleWallClock = m_scheduler.now();
    if (m_detector) {
        m_detector->reset();
    }
    setPostureState(PostureState::good);
    m_breakReferenceTimestamp.reset();
    m_recentWarningTimestamps.clear();
    updateConnectionState();
}

void MacSessionManager::startBreak()
{
    if (!m_isMonitoring || m_isOnBreak) {
        return;
    }
    assign(m_breakDue, false, &MacSessionManager::breakDueChanged);
    if (m_pauseReason) {
        return;
    }
    pause(SessionPauseReason::user);
    assign(m_isOnBreak, true, &MacSessionManager::isOnBreakChanged);
    assign(m_breakStartedAt, std::optional(m_scheduler.now()), &MacSessionManager::breakStartedAtChanged);
}

void MacSessionManager::endBreak()
{
    if (!m_isOnBreak) {
        return;
    }
    assign(m_breaksTaken, m_breaksTaken + 1, &MacSessionManager::breaksTakenChanged);
    resume(SessionPauseReason::user);
}

void MacSessionManager::dismissBreakPrompt()
{
    assign(m_breakDue, false, &MacSessionManager::breakDueChanged);
    m_breakReferenceTimestamp = m_lastSampleTimestamp;
    m_recentWarningTimestamps.clear();
}

void MacSessionManager::startAutoStartProbe()
{
    if (!shouldAutoStart() || m_autoStartProbe) {
        return;
    }
    if (!m_motion.start()) {
        return;
    }
    m_probeHoldsMotion = true;
    m_autoStartProbe = m_motion.samples();
    // The stream is ours, so the handler never outlives this object; the first sample ends it.
    m_autoStartProbe->setHandler([this](const PitchSample&) {
        if (shouldAutoStart()) {
            startMonitoring();
        }
        stopAutoStartProbe();
    });
}

void MacSessionManager::stopAutoStartProbe()
{
    m_autoStartProbe.reset();
    if (m_probeHoldsMotion) {
        m_probeHoldsMotion = false;
        m_motion.stop();
    }
}

void MacSessionManager::headphonesDidDisconnect()
{
    stopAutoStartProbe();
    if (!m_isMonitoring || m_disconnectGraceTask.isPending()) {
        return;
    }
    const auto grace
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(disconnectGracePeriod));
    m_disconnectGraceTask = m_scheduler.schedule(grace, this, [this] {
        m_disconnectGraceTask = {};
        if (m_isMonitoring && !m_headphonesConnected) {
            endSessionForLostMotion();
        }
    });
}

void MacSessionManager::endSessionForLostMotion()
{
    const bool sampleArrived = m_lastSampleDate.has_value();
    stopMonitoring();
    if (sampleArrived && m_alertSuppression.isEmpty() && m_settings.settings().notificationsEnabled) {
        m_notifications.postHeadphonesDisconnected();
    }
}

void MacSessionManager::reloadDetector()
{
    if (!m_isMonitoring) {
        return;
    }
    configureDetector();
    m_lastSampleTimestamp.reset();
    m_prevGravity.reset();
    m_prevGravityTime.reset();
    setPostureState(PostureState::good);
    updateConnectionState();
}

void MacSessionManager::requestNotificationsOnFirstStart()
{
    AppSettings settings = m_settings.settings();
    if (settings.hasRequestedNotificationAuthorization) {
        return;
    }
    // Stored before asking, so a declined request is never repeated.
    settings.hasRequestedNotificationAuthorization = true;
    noteFirstCalibration(settings);
    m_settings.setSettings(settings);

    m_notifications.requestAuthorization([self = QPointer(this)](bool granted) {
        if (!granted || !self) {
            return;
        }
        AppSettings current = self->m_settings.settings();
        current.notificationsEnabled = true;
        self->noteFirstCalibration(current);
        self->m_settings.setSettings(current);
    });
}

void MacSessionManager::noteFirstCalibration(AppSettings& settings) const
{
    if (isCalibrated(settings) && !settings.firstCalibrationDate) {
        settings.firstCalibrationDate = m_scheduler.now();
    }
}

void MacSessionManager::applyScreenshotState()
{
    resetSessionStats();
    setIsMonitoring(true);
    setPauseReason(std::nullopt);
    assign(m_sessionStart, std::optional(m_scheduler.now()), &MacSessionManager::sessionStartChanged);
    setPostureState(PostureState::good);
    assign(m_postureContext, PostureContext::upright, &MacSessionManager::postureContextChanged);
    assign(m_elapsed, 1297.0, &MacSessionManager::elapsedChanged);
    assign(m_warningCount, qint64{2}, &MacSessionManager::warningCountChanged);
    assign(m_currentPitchDelta, 0.1, &MacSessionManager::currentPitchDeltaChanged);
    assign(m_currentNeckLoadKg, estimatedNeckLoadKg(0.1), &MacSessionManager::currentNeckLoadKgChanged);
    assign(m_peakNeckLoadKg, estimatedNeckLoadKg(0.35), &MacSessionManager::peakNeckLoadKgChanged);
    setDurations(1100.0, m_poorPostureDuration);
    m_currentGoodStreak = 540.0;
    updateConnectionState();
}

// --- Observable setters

void MacSessionManager::setAlertSuppression(AlertSuppression suppression)
{
    assign(m_alertSuppression, suppression, &MacSessionManager::alertSuppressionChanged);
}

void MacSessionManager::setHeadphonesConnected(bool connected)
{
    if (!assignIfChanged(m_headphonesConnected, connected)) {
        return;
    }
    emit headphonesConnectedChanged();
    if (connected) {
        m_disconnectGraceTask.cancel();
        m_disconnectGraceTask = {};
    }
    updateConnectionState();
}

void MacSessionManager::setIsCalibrating(bool calibrating)
{
    assign(m_isCalibrating, calibrating, &MacSessionManager::isCalibratingChanged);
}

void MacSessionManager::observeLiveState(QObject* context, std::function<void()> changed)
{
    connect(this, &MacSessionManager::isMonitoringChanged, context, changed);
    connect(this, &MacSessionManager::pauseReasonChanged, context, changed);
    connect(this, &MacSessionManager::postureStateChanged, context, changed);
}

void MacSessionManager::setAutoStartSuppressed(bool suppressed)
{
    assign(m_autoStartSuppressed, suppressed, &MacSessionManager::autoStartSuppressedChanged);
    if (suppressed) {
        stopAutoStartProbe();
    }
}

void MacSessionManager::setPostureState(PostureState state)
{
    assign(m_postureState, state, &MacSessionManager::postureStateChanged);
}

void MacSessionManager::setPauseReason(std::optional<SessionPauseReason> reason)
{
    assign(m_pauseReason, reason, &MacSessionManager::pauseReasonChanged);
}

void MacSessionManager::setIsMonitoring(bool monitoring)
{
    assign(m_isMonitoring, monitoring, &MacSessionManager::isMonitoringChanged);
    refreshGoodPostureRatio();
}

void MacSessionManager::setDurations(double good, double poor)
{
    assign(m_goodPostureDuration, good, &MacSessionManager::goodPostureDurationChanged);
    assign(m_poorPostureDuration, poor, &MacSessionManager::poorPostureDurationChanged);
    refreshGoodPostureRatio();
}

void MacSessionManager::refreshGoodPostureRatio()
{
    std::optional<double> ratio;
    const double total = m_goodPostureDuration + m_poorPostureDuration;
    if (m_isMonitoring && total >= goodRatioMinimum) {
        const double share = m_goodPostureDuration / total;
        if (std::isfinite(share)) {
            ratio = std::clamp(share, 0.0, 1.0);
        }
    }
    assign(m_goodPostureRatio, ratio, &MacSessionManager::goodPostureRatioChanged);
}

// --- Samples

DetectionConfig MacSessionManager::detectionConfig(const AppSettings& settings)
{
    // The exit thresholds are 70 % of the enter ones, kept to whole degrees (halves up).
    double enterDegrees = 25.0;
    double exitDegrees = 17.5;
    switch (settings.sensitivity) {
    case SensitivityLevel::relaxed:
        enterDegrees = 35.0;
        exitDegrees = 24.5;
        break;
    case SensitivityLevel::balanced:
        break;
    case SensitivityLevel::strict:
        enterDegrees = 15.0;
        exitDegrees = 10.5;
        break;
    }
    return DetectionConfig{
        .enterThreshold = enterDegrees * std::numbers::pi / 180.0,
        .exitThreshold = std::round(exitDegrees) * std::numbers::pi / 180.0,
        .warningDelay = static_cast<double>(seconds(settings.warningDelay)),
        .warningInterval = static_cast<double>(std::clamp<qint64>(settings.warningIntervalSeconds, 5, 15)),
        .recoveryDebounce = 1.0,
        .smoothingAlpha = 0.2,
    };
}

std::optional<DetectionConfig> MacSessionManager::activeDetectionConfig() const
{
    if (!m_detector) {
        return std::nullopt;
    }
    return m_detector->config();
}

void MacSessionManager::configureDetector()
{
    const AppSettings settings = m_settings.settings();
    // Only usable values calibrate: a broken vector beside a good one is left out.
    if (const QStringList unusable = unusableCalibration(settings); !unusable.isEmpty()) {
        qCWarning(lcSession).noquote()
            << QStringLiteral("Ignoring the stored %1: it cannot be used").arg(unusable.join(QStringLiteral(" and ")));
    }
    m_uprightGravity = gravityFrom(settings.uprightGravity);
    m_reclinedGravity = gravityFrom(settings.reclinedGravity);
    m_usesGravity = m_uprightGravity || m_reclinedGravity;
    m_uprightBaselinePitch = baselineFrom(settings);
    // In gravity mode the input is already measured from the calibration.
    m_detectorBaseline = (m_usesGravity || !m_uprightBaselinePitch) ? 0.0 : *m_uprightBaselinePitch;
    m_detector.reset();
    m_detector.emplace(detectionConfig(settings), m_detectorBaseline);
    m_reportedSmoother = PitchSmoother{reportedSmootherAlpha, std::nullopt};
}

void MacSessionManager::resetSessionStats()
{
    assign(m_elapsed, 0.0, &MacSessionManager::elapsedChanged);
    assign(m_warningCount, qint64{0}, &MacSessionManager::warningCountChanged);
    assign(m_currentPitchDelta, 0.0, &MacSessionManager::currentPitchDeltaChanged);
    setDurations(0.0, 0.0);
    m_currentGoodStreak = 0.0;
    m_currentPoorStreak = 0.0;
    m_longestGoodStreak = 0.0;
    m_longestPoorStreak = 0.0;
    m_pitchDeltaSum = 0.0;
    m_pitchDeltaCount = 0;
    m_neckLoadWeightedSum = 0.0;
    m_series.clear();
    m_lastSeriesElapsed = 0.0;
    m_lastSampleTimestamp.reset();
    m_lastSampleWallClock.reset();
    m_lastSampleDate.reset();
    m_prevGravity.reset();
    m_prevGravityTime.reset();
    setPostureState(PostureState::good);
    assign(m_postureContext, PostureContext::upright, &MacSessionManager::postureContextChanged);
    assign(m_currentNeckLoadKg, 0.0, &MacSessionManager::currentNeckLoadKgChanged);
    assign(m_peakNeckLoadKg, 0.0, &MacSessionManager::peakNeckLoadKgChanged);
    assign(m_breakDue, false, &MacSessionManager::breakDueChanged);
    assign(m_isOnBreak, false, &MacSessionManager::isOnBreakChanged);
    assign(m_breaksTaken, qint64{0}, &MacSessionManager::breaksTakenChanged);
    assign(m_breakPromptCount, qint64{0}, &MacSessionManager::breakPromptCountChanged);
    m_breakReferenceTimestamp.reset();
    m_recentWarningTimestamps.clear();
    m_adaptiveDipMargin = 0.0;
}

void MacSessionManager::startSampleTask()
{
    m_sampleStream = m_motion.samples();
    // The stream is ours: dropping it stops the handler before this object goes.
    m_sampleStream->setHandler([this](const PitchSample& sample) { handleSample(sample); });
}

void MacSessionManager::handleSample(const PitchSample& sample)
{
    const Date now = m_scheduler.now();
    m_lastSampleWallClock = now;
    m_lastSampleDate = now;
    if (!sample.isValid() || m_pauseReason || !m_detector) {
        return;
    }

    if (m_usesGravity && !(gravityOf(sample) == GravityVector{}) && detectHeadMovement(sample)) {
        // A moving head says nothing about posture: start judging afresh.
        m_detector->reset();
        if (m_postureState != PostureState::good) {
            setPostureState(PostureState::good);
            updateConnectionState();
        }
        m_lastSampleTimestamp = sample.timestamp;
        return;
    }

    const PitchSample resolved = resolvePostureInput(sample);
    if (!m_detector) {
        return; // an observer of the context ended the session
    }
    const PitchSample judged = applyAdaptiveMargin(resolved);
    const PostureState previous = m_detector->state();
    const PostureDetector::Result result = m_detector->process(judged);

    double dt = 0.0;
    if (m_lastSampleTimestamp) {
        const double gap = sample.timestamp - *m_lastSampleTimestamp;
        if (gap > 0.0 && gap <= longestAccountedGap) {
            dt = gap;
        }
    }
    m_lastSampleTimestamp = sample.timestamp;

    // Screens see the drop before the adaptive margin.
    const double reported = m_reportedSmoother.update(resolved.pitch);
    assign(m_currentPitchDelta, reported - m_detectorBaseline, &MacSessionManager::currentPitchDeltaChanged);
    m_pitchDeltaSum += m_currentPitchDelta;
    ++m_pitchDeltaCount;

    const double load = m_postureContext == PostureContext::upright
        ? estimatedNeckLoadKg(std::isnan(m_currentPitchDelta) ? 0.0 : std::max(m_currentPitchDelta, 0.0))
        : neutralNeckLoadKg;
    assign(m_currentNeckLoadKg, load, &MacSessionManager::currentNeckLoadKgChanged);
    if (m_peakNeckLoadKg <= load) {
        assign(m_peakNeckLoadKg, load, &MacSessionManager::peakNeckLoadKgChanged);
    }
    m_neckLoadWeightedSum += load * dt;

    accumulatePostureTime(result.state == PostureState::bad || result.state == PostureState::recovering, dt);
    if (!m_isMonitoring) {
        return; // an observer of the signals above ended the session: no point, cue or state for it
    }
    recordSeriesPoint();
    updateAdaptiveMargin(previous, result.state, result.warningFired);

    if (m_postureState != result.state) {
        setPostureState(result.state);
        updateConnectionState();
    }
    if (result.warningFired) {
        registerWarning(sample.timestamp);
    }
    checkBreakDue(sample.timestamp);
}

bool MacSessionManager::detectHeadMovement(const PitchSample& sample)
{
    const GravityVector gravity = gravityOf(sample);
    bool moved = false;
    if (m_prevGravity && m_prevGravityTime) {
        const double gap = sample.timestamp - *m_prevGravityTime;
        if (gap > 0.0 && gap <= longestAccountedGap) {
            moved = m_prevGravity->angle(gravity) / gap > movementRateLimit;
        }
    }
    m_prevGravity = gravity;
    m_prevGravityTime = sample.timestamp;
    return moved;
}

PitchSample MacSessionManager::resolvePostureInput(const PitchSample& sample)
{
    const GravityVector gravity = gravityOf(sample);
    if (!m_usesGravity || gravity == GravityVector{}) {
        return sample;
    }

    PostureContext context = PostureContext::uncalibrated;
    double angle = 0.0;
    if (m_uprightGravity && m_reclinedGravity) {
        const double toUpright = m_uprightGravity->angle(gravity);
        const double toReclined = m_reclinedGravity->angle(gravity);
        // Ties go to upright.
        if (toUpright > toReclined) {
            context = PostureContext::reclined;
            angle = toReclined;
        } else {
            context = PostureContext::upright;
            angle = toUpright;
        }
    } else if (m_uprightGravity) {
        context = PostureContext::upright;
        angle = m_uprightGravity->angle(gravity);
    } else if (m_reclinedGravity) {
        context = PostureContext::reclined;
        angle = m_reclinedGravity->angle(gravity);
    }
    if (!(angle <= contextLimit)) {
        context = PostureContext::uncalibrated;
    }
    if (context != PostureContext::uncalibrated) {
        assign(m_postureContext, context, &MacSessionManager::postureContextChanged);
    }

    double pitch = angle;
    if (context != PostureContext::reclined && m_uprightBaselinePitch) {
        pitch = sample.pitch - *m_uprightBaselinePitch;
    }
    return judgedSample(pitch, sample.timestamp);
}

PitchSample MacSessionManager::applyAdaptiveMargin(const PitchSample& sample) const
{
    if (!m_settings.settings().adaptiveSensitivityEnabled) {
        return sample;
    }
    const double margin
        = m_adaptiveDipMargin + (m_postureContext == PostureContext::reclined ? reclinedExtraMargin : 0.0);
    if (margin > 0.0) {
        return judgedSample(sample.pitch - margin, sample.timestamp);
    }
    return sample;
}

void MacSessionManager::accumulatePostureTime(bool poor, double dt)
{
    if (!(dt > 0.0)) {
        return;
    }
    if (poor) {
        m_currentPoorStreak += dt;
        m_currentGoodStreak = 0.0;
        m_longestPoorStreak = std::max(m_longestPoorStreak, m_currentPoorStreak);
        setDurations(m_goodPostureDuration, m_poorPostureDuration + dt);
    } else {
        m_currentGoodStreak += dt;
        m_currentPoorStreak = 0.0;
        m_longestGoodStreak = std::max(m_longestGoodStreak, m_currentGoodStreak);
        setDurations(m_goodPostureDuration + dt, m_poorPostureDuration);
    }
}

void MacSessionManager::recordSeriesPoint()
{
    const double monitored = m_goodPostureDuration + m_poorPostureDuration;
    if (!m_series.isEmpty() && monitored - m_lastSeriesElapsed < seriesSpacing) {
        return;
    }
    m_series.append(SessionSample{
        .elapsed = monitored,
        // Scaled in one step: delta * 180 alone overflows for a huge but finite delta.
        .pitchDegrees = m_currentPitchDelta * (180.0 / std::numbers::pi),
        .neckLoadKg = m_currentNeckLoadKg,
    });
    m_lastSeriesElapsed = monitored;
}

void MacSessionManager::updateAdaptiveMargin(PostureState previous, PostureState current, bool warningFired)
{
    // A dip that came back by itself was probably a glance down: ask a little more next time.
    if (m_settings.settings().adaptiveSensitivityEnabled && previous == PostureState::suspectedBad
        && current == PostureState::good && !warningFired) {
        m_adaptiveDipMargin = std::min(m_adaptiveDipMargin + adaptiveMarginStep, adaptiveMarginCap);
    }
}

// --- Warnings, break prompts, tick

void MacSessionManager::pruneWarningWindow(double timestamp)
{
    std::erase_if(m_recentWarningTimestamps, [timestamp](double e) { return timestamp - e > warningWindow; });
}

void MacSessionManager::registerWarning(double timestamp)
{
    assign(m_warningCount, m_warningCount + 1, &MacSessionManager::warningCountChanged);
    m_recentWarningTimestamps.push_back(timestamp);
    pruneWarningWindow(timestamp);
    if (!m_alertSuppression.isEmpty() || m_isCalibrating) {
        return;
    }
    const AppSettings& settings = m_settings.settings();
    if (settings.soundEnabled) {
        m_audio.play(settings.beepSound, settings.cueVolume, settings.audioDuckingEnabled);
    }
    if (settings.notificationsEnabled) {
        m_notifications.postPostureReminder(m_goodPostureRatio, m_currentPoorStreak);
    }
}

void MacSessionManager::checkBreakDue(double timestamp)
{
    const AppSettings& settings = m_settings.settings();
    if (!settings.breakRemindersEnabled || !m_isMonitoring || m_pauseReason) {
        return;
    }
    if (!m_breakReferenceTimestamp) {
        m_breakReferenceTimestamp = timestamp;
    }
    const double since = timestamp - *m_breakReferenceTimestamp;
    const auto intervalMinutes = std::clamp<qint64>(settings.breakIntervalMinutes, 15, 90);
    pruneWarningWindow(timestamp);
    if (!(static_cast<double>(intervalMinutes) * 60.0 <= since) && m_recentWarningTimestamps.size() <= warningPileUp) {
        return;
    }
    assign(m_breakDue, true, &MacSessionManager::breakDueChanged);
    assign(m_breakPromptCount, m_breakPromptCount + 1, &MacSessionManager::breakPromptCountChanged);
    m_breakReferenceTimestamp = timestamp;
    m_recentWarningTimestamps.clear();
    if (m_alertSuppression.isEmpty() && !m_isCalibrating && m_settings.settings().notificationsEnabled) {
        m_notifications.postBreakReminder(
            static_cast<int>(std::min<qint64>(m_breakPromptCount, std::numeric_limits<int>::max())), m_elapsed);
    }
}

void MacSessionManager::scheduleTick()
{
    m_tickTask = m_scheduler.schedule(1s, this, [this] {
        const TaskHandle firing = m_tickTask;
        tick();
        // A stop (and maybe a new start) during the tick replaced or cleared the task.
        if (m_tickTask == firing) {
            scheduleTick();
        }
    });
}

void MacSessionManager::tick()
{
    if (!m_isMonitoring) {
        return;
    }
    const Date now = m_scheduler.now();
    if (m_isOnBreak && m_breakStartedAt && now.secondsSince(*m_breakStartedAt) > maxBreakDuration) {
        resume(SessionPauseReason::user); // the break ends uncounted
    }
    if (m_pauseReason && !m_isOnBreak) {
        return;
    }
    if (!m_pauseReason) {
        assign(m_elapsed, m_elapsed + 1.0, &MacSessionManager::elapsedChanged);
    }
    if (m_lastSampleWallClock && now.secondsSince(*m_lastSampleWallClock) > motionSilenceTimeout) {
        endSessionForLostMotion();
    }
}

// --- Saving

std::optional<PostureSession> MacSessionManager::saveSession()
{
    const double monitored = m_goodPostureDuration + m_poorPostureDuration;
    if (!(monitored > 0.0)) {
        return std::nullopt;
    }
    const Date now = m_scheduler.now();
    const Date start = m_sessionStart.value_or(now);
    const Date candidateEnd = m_lastSampleDate.value_or(now);

    // A sum that overflowed would leave a mean no backup can carry.
    const double meanPitchDelta
        = m_pitchDeltaCount > 0 ? m_pitchDeltaSum / static_cast<double>(m_pitchDeltaCount) : 0.0;
    const PostureSession record{
        .startDate = start,
        .endDate = candidateEnd >= start ? candidateEnd : start,
        .goodPostureDuration = m_goodPostureDuration,
        .poorPostureDuration = m_poorPostureDuration,
        .warningCount = m_warningCount,
        .longestGoodStreak = m_longestGoodStreak,
        .longestPoorStreak = m_longestPoorStreak,
        .averagePitchDelta = std::isfinite(meanPitchDelta) ? meanPitchDelta : 0.0,
        .sensitivityRaw = toRaw(m_settings.settings().sensitivity),
        .averageNeckLoadKg = m_neckLoadWeightedSum / monitored,
        // A series that cannot be encoded is stored as none.
        .sampleSeriesData
        = SessionSample::encodeSeries(downsampleSeries(m_series, savedSeriesLimit)).value_or(QByteArray{}),
        .breaksTaken = m_breaksTaken,
    };
    m_history.modelContext().insert(record);
    // A failed save keeps the record pending in the context for the next save; the history
    // changed either way as far as observers are concerned.
    m_history.save();
    m_history.setRevision(m_history.revision() + 1);
    return record;
}

QList<SessionSample> MacSessionManager::downsampleSeries(const QList<SessionSample>& series, qsizetype limit)
{
    const qsizetype count = series.size();
    if (limit <= 0 || count <= limit) {
        return series;
    }
    // count > limit > 0, so the quotient is finite and at most count.
    const auto stride = static_cast<qsizetype>(std::ceil(static_cast<double>(count) / static_cast<double>(limit)));
    if (stride < 2) {
        return series;
    }
    QList<SessionSample> selected;
    selected.reserve(limit);
    for (qsizetype i = 0; i < count; i += stride) {
        selected.append(series[i]);
    }
    const SessionSample& last = series.back();
    if (selected.back() == last) {
        return selected;
    }
    if (selected.size() < limit) {
        selected.append(last);
    } else {
        selected.back() = last;
    }
    return selected;
}

} // namespace stelvane
