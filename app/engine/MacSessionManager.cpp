/*
 * Runs a posture session from start to stop: samples from the motion source pass through the input
 * resolver, the detector and the accounting, and come out as property signals, warnings and break
 * prompts. A one-second tick beside them counts elapsed time and ends overlong breaks and sessions
 * whose samples have dried up. The session and the auto-start probe each claim motion for
 * themselves, with a flag per claim so that it is released once. Stopping, discarding or reloading
 * raises a serial number, because an observer of a signal may do any of these while a sample is
 * still being handled.
 */
#include "app/engine/MacSessionManager.h"

#include "app/foundation/Angles.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"
#include "app/foundation/Rounding.h"
#include "app/model/AppSettings.h"
#include "app/model/NeckLoad.h"
#include "app/services/AudioFeedbackProviding.h"
#include "app/services/MotionProviding.h"
#include "app/services/NotificationProviding.h"
#include "app/services/SampleStream.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SettingsStore.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace stelvane {

namespace {

using namespace std::chrono_literals;

// Seconds a saved session must reach before the session-finished callback hears of it. A session
// of 59 s is saved but not announced.
constexpr double sessionFinishedMinimum = 60.0;
// Seconds of monitored time needed before a good-posture ratio is given, so the first few samples
// don't swing it between extremes.
constexpr double goodRatioMinimum = 20.0;

bool isCalibrated(const AppSettings& settings)
{
    return PostureCalibration::from(settings).isCalibrated();
}

const QString unusableCalibrationMessage = QStringLiteral("The saved calibration can't be used. Calibrate again.");

// Recovering still counts as poor: poor time and the warning state run on until the detector
// reports another state.
bool isPoor(PostureState state)
{
    return state == PostureState::bad || state == PostureState::recovering;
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
{
    // A calibration that becomes usable, or stops being so, shows in the connection state; so
    // does a motion source that does (a tracker's port another program let go of).
    connect(&m_settings, &SettingsStore::settingsChanged, this, &MacSessionManager::updateConnectionState);
    connect(&m_motion, &MotionProviding::availabilityChanged, this, &MacSessionManager::updateConnectionState);
    updateConnectionState();
}

// Releases only. Saving the record belongs to stop(), which isn't called from here.
MacSessionManager::~MacSessionManager()
{
    // Every claim is released exactly once, also when the process ends mid-session.
    releaseSession();
    stopAutoStartProbe();
}

// The field is written before the signal goes out, so a slot reads the new value, and an equal
// value emits nothing. Directly connected slots run inside this call, so a caller can find the
// session changed when it returns.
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
    // Asked when the probe starts and again on its first sample, because the settings or a
    // calibration may have changed in between.
    return settings.autoStartOnConnect && isCalibrated(settings) && !m_isMonitoring && !m_isCalibrating
        && !m_autoStartSuppressed;
}

// Derives the state afresh, in order of precedence: a session, a calibration in progress, an
// unusable stored calibration, then the motion source. Setters such as setPostureState() don't
// call it, so their callers do, once the related fields agree with each other.
void MacSessionManager::updateConnectionState()
{
    AppConnectionState state;
    if (m_isMonitoring) {
        // Pausing leaves the posture state as it was, so this test has to come first; otherwise a
        // session paused during poor posture would show a warning.
        if (m_pauseReason) {
            state = AppConnectionState::paused();
        } else if (isPoor(m_postureState)) {
            state = AppConnectionState::warning();
        } else {
            state = AppConnectionState::monitoring();
        }
    } else if (m_isCalibrating) {
        state = AppConnectionState::calibrating();
    } else if (const AppSettings& settings = m_settings.settings();
        !isCalibrated(settings) && !PostureCalibration::unusable(settings).isEmpty()) {
        // Being uncalibrated is an error only when a stored value is listed as unusable. Otherwise
        // the motion source decides the state.
        state = AppConnectionState::error(unusableCalibrationMessage);
    } else {
        switch (m_motion.availability()) {
        case MotionAvailability::available:
            state = AppConnectionState::ready();
            break;
        case MotionAvailability::noDevice:
            // Connected headphones outweigh what the source reports here and in the next case, but
            // not a denied permission.
            state = m_headphonesConnected ? AppConnectionState::ready() : AppConnectionState::disconnected();
            break;
        case MotionAvailability::unsupported:
            state = m_headphonesConnected ? AppConnectionState::ready()
                                          : AppConnectionState::error(m_motion.origin().unavailableReason());
            break;
        case MotionAvailability::permissionDenied:
            state = AppConnectionState::error(QStringLiteral(
                "Motion access is off. Turn it on in System Settings ▸ Privacy & Security ▸ Motion & Fitness."));
            break;
        }
    }
    // Assigned once at the end, so observers don't see the steps in between.
    assign(m_connectionState, state, &MacSessionManager::connectionStateChanged);
}

// Checks the calibration, claims motion, clears the old figures, opens the session and only then
// lets samples and ticks in. The callback and the notification request come last, when the state
// is complete. A call during a session does nothing.
void MacSessionManager::startMonitoring()
{
    if (m_isMonitoring) {
        return;
    }
    if (!isCalibrated(m_settings.settings())) {
        if (const QStringList unusable = PostureCalibration::unusable(m_settings.settings()); !unusable.isEmpty()) {
            qCWarning(lcSession).noquote() << QStringLiteral("Not monitoring: the stored %1 cannot be used")
                                                  .arg(unusable.join(QStringLiteral(" and ")));
        }
        return;
    }
    // Nothing of the session has been touched up to here, so a failed start has nothing to undo
    // and holds no claim.
    if (!m_motion.start()) {
        updateConnectionState();
        if (m_motion.availability() == MotionAvailability::unsupported) {
            // A headset's own sensors that fail at start say so; a tracker's port or a
            // recording says what is wrong with it.
            const HeadMotionOrigin origin = m_motion.origin();
            const QString reason = origin.kind == HeadMotionOrigin::Kind::headset
                ? QStringLiteral("This headset doesn't report head motion.")
                : origin.unavailableReason();
            // Replaces the state set just above, which would read ready when headphones are
            // connected, although the start has failed.
            assign(m_connectionState, AppConnectionState::error(reason), &MacSessionManager::connectionStateChanged);
        }
        return;
    }
    m_holdsMotion = true;
    // The session has its own claim by now, so the two overlap and motion isn't let go of between
    // probe and session.
    stopAutoStartProbe();
    m_disconnectGraceTask.cancel();
    m_disconnectGraceTask = {};

    // The reset comes before the detector is configured, because configuring hands the new
    // calibration to the input and its baseline to the accounting, and both are reset here.
    resetSessionStats();
    configureDetector();
    // Made at the start rather than when saving, so a record taken during the session and the one
    // saved at the stop carry the same id.
    m_sessionId = QUuid::createUuid();
    setIsMonitoring(true);
    setPauseReason(std::nullopt);
    const Date now = m_scheduler.now();
    assign(m_sessionStart, std::optional(now), &MacSessionManager::sessionStartChanged);
    // Stands in for a first sample in the silence check, so a source that sends nothing at all
    // also ends the session after the timeout. m_lastSampleDate stays empty, which is how
    // endSessionForLostMotion() knows that no sample came.
    m_lastSampleWallClock = now;

    startSampleTask();
    scheduleTick();
    updateConnectionState();
    qCInfo(lcSession) << "Session started";
    if (m_onMonitoringChanged) {
        m_onMonitoringChanged(true);
    }
    requestNotificationsOnFirstStart();
}

// Shuts down what drives a session: the grace task, the sample stream, the tick and the motion
// claim. Further calls don't stop motion twice, as the flag is cleared with the first. It changes
// no observable field, so it emits nothing when the destructor calls it.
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
    stop(StopReason::user);
}

// Ends a session and keeps its record. The callbacks run last, when the fields already show the
// stopped state. Elapsed time, warning count and session start stay as they were, so they can
// still be read after the stop.
void MacSessionManager::stop(StopReason reason)
{
    if (!m_isMonitoring) {
        return;
    }
    switch (reason) {
    case StopReason::user:
        qCInfo(lcSession) << "Session stopped";
        break;
    case StopReason::motionSilence:
        qCInfo(lcSession) << "Session stopped: no motion for" << motionSilenceTimeout << "s";
        break;
    case StopReason::headsetLost:
    case StopReason::disconnectGrace:
        qCInfo(lcSession).noquote() << lostMotionStopText(reason);
        break;
    }
    // Raised before any signal goes out, so a handleSample() still on the stack finds its session
    // over and adds no point, cue or state.
    ++m_sessionSerial;
    releaseSession();
    // Comes before saving, so that a streak still running at the stop is part of the record.
    m_accounting.closeStreaks();
    const std::optional<PostureSession> record = saveSession();

    setIsMonitoring(false);
    setPauseReason(std::nullopt);
    // With no detector, handleSample() leaves before judging anything.
    m_detector.reset();
    m_accounting.forgetLastSample();
    m_lastSampleWallClock.reset();
    setPostureState(PostureState::good);
    assign(m_breakDue, false, &MacSessionManager::breakDueChanged);
    assign(m_isOnBreak, false, &MacSessionManager::isOnBreakChanged);
    m_breakPolicy.reset();
    updateConnectionState();

    if (m_onMonitoringChanged) {
        m_onMonitoringChanged(false);
    }
    if (record && record->totalDuration() >= sessionFinishedMinimum && m_onSessionFinished) {
        m_onSessionFinished(*record);
    }
}

QString MacSessionManager::lostMotionStopText(StopReason reason) const
{
    // A head tracker or a recording is no headset: it stops sending rather than disconnects.
    // One pass of arg(), so a recording's name is taken as it stands.
    const std::optional<QString> source = m_motion.origin().sourcePhrase();
    if (reason == StopReason::headsetLost) {
        return source ? QStringLiteral("Session stopped: no motion for %1 s since %2 stopped sending")
                            .arg(QString::number(motionSilenceTimeout), *source)
                      : QStringLiteral("Session stopped: the headset was lost");
    }
    return source
        ? QStringLiteral("Session stopped: %1 stopped sending and didn't resume within %2 s")
              .arg(*source, QString::number(disconnectGracePeriod))
        : QStringLiteral("Session stopped: the headphones stayed disconnected for %1 s").arg(disconnectGracePeriod);
}

// Ends a session without saving it or running the finished callback. Unlike stop(), it also clears
// the figures and the start time, so nothing of the session remains to be shown.
void MacSessionManager::discardSession()
{
    if (!m_isMonitoring) {
        return;
    }
    qCInfo(lcSession) << "Session discarded";
    ++m_sessionSerial;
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

// A user pause is the stronger one: it takes over a system pause, so the system's resume no longer
// ends it, while a system pause doesn't replace it. The motion claim, the stream and the tick all
// stay alive; handleSample() drops what arrives.
void MacSessionManager::pause(SessionPauseReason reason)
{
    if (!m_isMonitoring) {
        return;
    }
    if (m_isOnBreak) {
        // Either reason ends the break uncounted.
        qCInfo(lcSession).nospace().noquote() << "Session paused (" << toRaw(reason) << "), ending the break uncounted";
        assign(m_isOnBreak, false, &MacSessionManager::isOnBreakChanged);
        // The break had already paused the session as a user pause and closed the streaks, so only
        // the reason can change. If it becomes the system's, a system resume is enough to go on.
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
    qCInfo(lcSession).nospace().noquote() << "Session paused (" << toRaw(reason) << ")";
    // Read before the reason is set. Going from a system to a user pause must not close the
    // streaks again.
    const bool wasRunning = !m_pauseReason;
    setPauseReason(reason);
    if (wasRunning) {
        m_accounting.closeStreaks();
        m_accounting.forgetLastSample();
    }
    updateConnectionState();
}

// A user resume ends either kind of pause, a system resume only the system's own. Judging then
// starts afresh with a good posture state, a reset detector and a new break interval.
void MacSessionManager::resume(SessionPauseReason reason)
{
    if (!m_isMonitoring || !m_pauseReason
        || (m_pauseReason == SessionPauseReason::user && reason == SessionPauseReason::system)) {
        return;
    }
    qCInfo(lcSession).nospace().noquote() << "Session resumed (" << toRaw(reason) << ")";
    setPauseReason(std::nullopt);
    assign(m_isOnBreak, false, &MacSessionManager::isOnBreakChanged);
    // Without this, the first sample after the pause would be measured against the last one before
    // it, and the gap could be taken for posture time.
    m_accounting.forgetLastSample();
    // Samples may have stopped during the pause. Measured from the old time, the next tick could
    // take the whole pause for silence and end the session.
    m_lastSampleWallClock = m_scheduler.now();
    if (m_detector) {
        m_detector->reset();
    }
    setPostureState(PostureState::good);
    m_breakPolicy.reset();
    updateConnectionState();
}

void MacSessionManager::startBreak()
{
    if (!m_isMonitoring || m_isOnBreak) {
        return;
    }
    // The prompt is taken down even when the session is already paused; in that case no break
    // begins.
    assign(m_breakDue, false, &MacSessionManager::breakDueChanged);
    if (m_pauseReason) {
        return;
    }
    qCInfo(lcSession) << "Break started";
    // Has to run before the break flag is set. With the flag on, pause() would take this very call
    // for an interruption and end the break at once.
    pause(SessionPauseReason::user);
    assign(m_isOnBreak, true, &MacSessionManager::isOnBreakChanged);
    assign(m_breakStartedAt, std::optional(m_scheduler.now()), &MacSessionManager::breakStartedAtChanged);
}

void MacSessionManager::endBreak()
{
    if (!m_isOnBreak) {
        return;
    }
    qCInfo(lcSession) << "Break taken";
    // The one place that counts a break. One that ends through pause(), a plain resume() or the
    // time limit in tick() goes uncounted.
    assign(m_breaksTaken, m_breaksTaken + 1, &MacSessionManager::breaksTakenChanged);
    resume(SessionPauseReason::user);
}

void MacSessionManager::dismissBreakPrompt()
{
    assign(m_breakDue, false, &MacSessionManager::breakDueChanged);
    // The policy works in sample-clock seconds, so the scheduler's time can't be used here. After
    // a pause the last timestamp is forgotten, and the interval then begins with the next judged
    // sample.
    m_breakPolicy.restart(m_accounting.lastSampleTimestamp());
}

// Takes a first sample as the sign that motion is flowing, and starts a session on it. The probe
// holds its own claim while it waits; if one is already waiting, this returns before claiming
// again.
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
        // Already done if startMonitoring() got past its motion claim. This covers a start that
        // returned early or wasn't tried.
        stopAutoStartProbe();
    });
}

// Can be called with no probe waiting: the flag then keeps it from giving back a claim it doesn't
// hold.
void MacSessionManager::stopAutoStartProbe()
{
    m_autoStartProbe.reset();
    if (m_probeHoldsMotion) {
        m_probeHoldsMotion = false;
        m_motion.stop();
    }
}

// A short loss doesn't end the session, only one that outlasts the grace period. A task already
// pending keeps its deadline, so repeated disconnects don't put the end off.
void MacSessionManager::headphonesDidDisconnect()
{
    stopAutoStartProbe();
    if (!m_isMonitoring || m_disconnectGraceTask.isPending()) {
        return;
    }
    const auto grace = nanosecondsFromSeconds(disconnectGracePeriod).value_or(6s);
    m_disconnectGraceTask = m_scheduler.schedule(grace, this, [this] {
        // Cleared first, because ending the session goes through releaseSession(), which would
        // otherwise cancel the task that is running.
        m_disconnectGraceTask = {};
        if (m_isMonitoring && !m_headphonesConnected) {
            endSessionForLostMotion(StopReason::disconnectGrace);
        }
    });
}

void MacSessionManager::endSessionForLostMotion(StopReason reason)
{
    // Read before the stop, whose signals and callbacks could start a new session and clear the
    // date.
    const bool sampleArrived = m_lastSampleDate.has_value();
    stop(reason);
    // A session that ends without having received a sample posts nothing.
    if (sampleArrived && m_alertSuppression.isEmpty() && m_settings.settings().notificationsEnabled) {
        m_notifications.postHeadphonesDisconnected();
    }
}

// Applies changed settings or a new calibration to the running session, keeping its elapsed time
// and warning count. The serial is raised here too, so a sample judged by the old detector isn't
// carried further if an observer reloads in the middle of it.
void MacSessionManager::reloadDetector()
{
    if (!m_isMonitoring) {
        return;
    }
    ++m_sessionSerial;
    configureDetector();
    m_accounting.forgetLastSample();
    m_input.forgetMovement();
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
    settings.noteFirstCalibration(m_scheduler.now());
    m_settings.setSettings(settings);

    // The answer may come after this object is gone, hence the guarded pointer.
    m_notifications.requestAuthorization([self = QPointer(this)](bool granted) {
        if (!granted || !self) {
            return;
        }
        // Read again rather than reusing the copy from above, which would overwrite settings
        // changed while the question was open.
        AppSettings current = self->m_settings.settings();
        current.notificationsEnabled = true;
        current.noteFirstCalibration(self->m_scheduler.now());
        self->m_settings.setSettings(current);
    });
}

// Fills the fields with a fixed session that has no stream, tick or motion claim behind it, so the
// figures stand still. The elapsed 1297 s are 21 min 37 s.
void MacSessionManager::applyScreenshotState()
{
    resetSessionStats();
    setIsMonitoring(true);
    setPauseReason(std::nullopt);
    assign(m_sessionStart, std::optional(m_scheduler.now()), &MacSessionManager::sessionStartChanged);
    setPostureState(PostureState::good); // resetSessionStats made the context upright
    assign(m_elapsed, 1297.0, &MacSessionManager::elapsedChanged);
    assign(m_warningCount, qint64{2}, &MacSessionManager::warningCountChanged);
    const SessionAccounting::Figures before = figures();
    SessionAccounting::Figures shown = before;
    shown.currentPitchDelta = 0.1;
    shown.currentNeckLoadKg = estimatedNeckLoadKg(0.1);
    shown.peakNeckLoadKg = estimatedNeckLoadKg(0.35);
    // The widget shows these as measured.
    shown.hasJudgedSample = true;
    shown.goodPostureDuration = 1100.0;
    shown.currentGoodStreak = 540.0;
    m_accounting.setFigures(shown);
    // setFigures() emits no signals of this object, so the snapshot taken before it lets publish()
    // announce what changed.
    publish(m_input.context(), before);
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
    Q_EMIT headphonesConnectedChanged();
    // Reconnecting within the grace period calls off the pending end. A disconnect only changes
    // the flag here; headphonesDidDisconnect() is what starts the period.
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

HeadMotionOrigin MacSessionManager::motionOrigin() const
{
    return m_motion.origin();
}

MotionAvailability MacSessionManager::motionAvailability() const
{
    return m_motion.availability();
}

void MacSessionManager::observeHeadphones(QObject* context, std::function<void()> changed)
{
    connect(this, &MacSessionManager::headphonesConnectedChanged, context, std::move(changed));
}

void MacSessionManager::observeStatus(QObject* context, std::function<void()> changed)
{
    // One sample can run the callback several times, once for each of these values that changed.
    // It is copied into each connection, so it can't be moved as in observeHeadphones().
    for (const auto signal : {&MacSessionManager::isMonitoringChanged, &MacSessionManager::pauseReasonChanged,
             &MacSessionManager::postureStateChanged, &MacSessionManager::currentPitchDeltaChanged,
             &MacSessionManager::headphonesConnectedChanged, &MacSessionManager::goodPostureRatioChanged,
             &MacSessionManager::currentNeckLoadKgChanged, &MacSessionManager::peakNeckLoadKgChanged}) {
        connect(this, signal, context, changed);
    }
    connect(&m_motion, &MotionProviding::availabilityChanged, context, changed);
}

// Listens to fewer signals than observeStatus(): pitch, neck load and ratio are left out, so
// ordinary samples don't run the callback unless the posture state changes.
void MacSessionManager::observeLiveState(QObject* context, std::function<void()> changed)
{
    connect(this, &MacSessionManager::isMonitoringChanged, context, changed);
    connect(this, &MacSessionManager::pauseReasonChanged, context, changed);
    connect(this, &MacSessionManager::postureStateChanged, context, changed);
}

void MacSessionManager::setAutoStartSuppressed(bool suppressed)
{
    assign(m_autoStartSuppressed, suppressed, &MacSessionManager::autoStartSuppressedChanged);
    // A waiting probe ends at once and gives back its claim. Lifting the suppression doesn't start
    // a new one; that takes another call to startAutoStartProbe().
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
    // The ratio exists only during a session, so changing the flag can make it appear or vanish
    // without any new sample.
    refreshGoodPostureRatio();
}

// Compares the present figures with a snapshot the caller took before changing them, and signals
// only those that differ. A caller must therefore take the snapshot first. The ratio comes last
// because it follows from the durations.
void MacSessionManager::publish(PostureContext contextBefore, const SessionAccounting::Figures& before)
{
    if (m_input.context() != contextBefore) {
        Q_EMIT postureContextChanged();
    }
    const SessionAccounting::Figures& after = figures();
    if (!sameValue(before.currentPitchDelta, after.currentPitchDelta)) {
        Q_EMIT currentPitchDeltaChanged();
    }
    if (!sameValue(before.currentNeckLoadKg, after.currentNeckLoadKg)) {
        Q_EMIT currentNeckLoadKgChanged();
    }
    if (!sameValue(before.peakNeckLoadKg, after.peakNeckLoadKg)) {
        Q_EMIT peakNeckLoadKgChanged();
    }
    if (!sameValue(before.goodPostureDuration, after.goodPostureDuration)) {
        Q_EMIT goodPostureDurationChanged();
    }
    if (!sameValue(before.poorPostureDuration, after.poorPostureDuration)) {
        Q_EMIT poorPostureDurationChanged();
    }
    refreshGoodPostureRatio();
}

void MacSessionManager::refreshGoodPostureRatio()
{
    std::optional<double> ratio;
    const SessionAccounting::Figures& f = figures();
    const double total = f.monitored();
    // With 15 s of good posture in 20 s monitored the ratio is 0.75; with 15 s in 19 s it stays
    // empty.
    if (m_isMonitoring && total >= goodRatioMinimum) {
        const double share = f.goodPostureDuration / total;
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
    // Rounding gives exit angles of 25 degrees for relaxed, 18 for balanced and 11 for strict,
    // each below its enter angle of 35, 25 and 15. The gap keeps a head held near one angle from
    // switching back and forth. A stored warning interval of 3 becomes 5, and one of 60 becomes
    // 15.
    return DetectionConfig{
        .enterThreshold = radiansFromDegrees(enterDegrees),
        .exitThreshold = radiansFromDegrees(std::round(exitDegrees)),
        .warningDelay = static_cast<double>(seconds(settings.warningDelay)),
        .warningInterval = static_cast<double>(std::clamp<qint64>(settings.warningIntervalSeconds, 5, 15)),
        .recoveryDebounce = 1.0,
        .smoothingAlpha = 0.2,
    };
}

// Empty when no detector is set up, as before the first start and after a stop.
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
    if (const QStringList unusable = PostureCalibration::unusable(settings); !unusable.isEmpty()) {
        qCWarning(lcSession).noquote()
            << QStringLiteral("Ignoring the stored %1: it cannot be used").arg(unusable.join(QStringLiteral(" and ")));
    }
    // Input, detector and accounting all get their values from this one object, so they measure
    // against the same calibration. Setting up one without the others would let the judged and the
    // reported angles drift apart.
    const PostureCalibration calibration = PostureCalibration::from(settings);
    m_input.setCalibration(calibration);
    m_detector.reset();
    m_detector.emplace(detectionConfig(settings), calibration.detectorBaseline());
    m_accounting.restartReporting(calibration.detectorBaseline());
}

// Takes its snapshot before the resets and publishes afterwards, so observers hear of the zeroed
// figures through the usual signals. The detector, the session id and the start time are left to
// the callers.
void MacSessionManager::resetSessionStats()
{
    assign(m_elapsed, 0.0, &MacSessionManager::elapsedChanged);
    assign(m_warningCount, qint64{0}, &MacSessionManager::warningCountChanged);
    const PostureContext contextBefore = m_input.context();
    const SessionAccounting::Figures before = figures();
    m_accounting.reset();
    m_input.reset();
    m_lastSampleWallClock.reset();
    m_lastSampleDate.reset();
    setPostureState(PostureState::good);
    publish(contextBefore, before);
    assign(m_breakDue, false, &MacSessionManager::breakDueChanged);
    assign(m_isOnBreak, false, &MacSessionManager::isOnBreakChanged);
    assign(m_breaksTaken, qint64{0}, &MacSessionManager::breaksTakenChanged);
    assign(m_breakPromptCount, qint64{0}, &MacSessionManager::breakPromptCountChanged);
    m_breakPolicy.reset();
}

void MacSessionManager::startSampleTask()
{
    m_sampleStream = m_motion.samples();
    // The stream is ours: dropping it stops the handler before this object goes.
    m_sampleStream->setHandler([this](const PitchSample& sample) { handleSample(sample); });
}

// Takes a sample through its stages: note the arrival, resolve, judge, account, publish, then warn
// and prompt. Signals go out between these stages, so later ones can't assume that the session is
// still the same.
void MacSessionManager::handleSample(const PitchSample& sample)
{
    const Date now = m_scheduler.now();
    // Noted before the sample is checked: even an invalid one, or one that arrives during a pause,
    // shows that the source is sending and holds off the silence timeout.
    m_lastSampleWallClock = now;
    m_lastSampleDate = now;
    if (!sample.isValid() || m_pauseReason || !m_detector) {
        return;
    }

    // Remembered so that the checks after the signals can tell whether an observer has stopped,
    // discarded or reloaded the session.
    const quint64 session = m_sessionSerial;
    const bool adaptive = m_settings.settings().adaptiveSensitivityEnabled;
    const PostureContext contextBefore = m_input.context();
    const PostureInputResolver::Input input = m_input.resolve(sample, adaptive);
    if (input.moving) {
        // A moving head says nothing about posture: start judging afresh.
        m_detector->reset();
        m_accounting.noteUnjudged(sample.timestamp);
        if (m_postureState != PostureState::good) {
            setPostureState(PostureState::good);
            updateConnectionState();
        }
        // Leaves before the break check as well, so a break that falls due during movement is
        // prompted at the next judged sample.
        return;
    }

    // Read before process() moves the detector on, since noteOutcome() needs the state on both
    // sides of the step.
    const PostureState previous = m_detector->state();
    const PostureDetector::Result result = m_detector->process(input.judged);
    const SessionAccounting::Figures before = figures();
    // Uses the state just judged. m_postureState still holds the previous one and follows further
    // down.
    m_accounting.account(sample.timestamp, input.resolvedPitch, m_input.context(), isPoor(result.state));
    publish(contextBefore, before);
    if (!isStillSession(session)) {
        return; // an observer of the signals above ended the session: no point, cue or state for it
    }
    m_accounting.recordSeriesPoint();
    m_input.noteOutcome(previous, result.state, result.warningFired, adaptive);

    if (m_postureState != result.state) {
        setPostureState(result.state);
        updateConnectionState();
        // The two calls above emit signals as well, so the session is checked once more before a
        // warning can sound.
        if (!isStillSession(session)) {
            return;
        }
    }
    // Comes before the break check, so the warning just fired counts towards a pile-up: the fourth
    // within 300 s prompts on this same sample.
    if (result.warningFired) {
        registerWarning(sample.timestamp);
    }
    checkBreakDue(sample.timestamp);
}

// --- Warnings, break prompts, tick

void MacSessionManager::registerWarning(double timestamp)
{
    assign(m_warningCount, m_warningCount + 1, &MacSessionManager::warningCountChanged);
    m_breakPolicy.noteWarning(timestamp);
    // Only the sound and the notification are held back. The count and the policy have the warning
    // by now, so silenced warnings still reach the record and can bring on a break prompt.
    if (!m_alertSuppression.isEmpty() || m_isCalibrating) {
        return;
    }
    const AppSettings& settings = m_settings.settings();
    if (settings.soundEnabled) {
        m_audio.play(settings.beepSound, settings.cueVolume, settings.audioDuckingEnabled);
    }
    if (settings.notificationsEnabled) {
        m_notifications.postPostureReminder(m_goodPostureRatio, figures().currentPoorStreak);
    }
}

void MacSessionManager::checkBreakDue(double timestamp)
{
    const AppSettings& settings = m_settings.settings();
    // The session is checked here as well because an observer of the warning signals may have
    // stopped or paused it a moment ago.
    if (!settings.breakRemindersEnabled || !m_isMonitoring || m_pauseReason) {
        return;
    }
    // Asked only after the guards, because asking has effects: the first call sets the start of
    // the interval, and a positive answer restarts it.
    if (!m_breakPolicy.promptDue(timestamp, settings.breakIntervalMinutes)) {
        return;
    }
    // If an earlier prompt is still showing, this emits nothing and only the count below announces
    // the new one.
    assign(m_breakDue, true, &MacSessionManager::breakDueChanged);
    assign(m_breakPromptCount, m_breakPromptCount + 1, &MacSessionManager::breakPromptCountChanged);
    if (m_alertSuppression.isEmpty() && !m_isCalibrating && m_settings.settings().notificationsEnabled) {
        // The count has 64 bits and the reminder takes an int, so a larger count is held at the
        // int maximum instead of wrapping.
        m_notifications.postBreakReminder(
            static_cast<int>(std::min<qint64>(m_breakPromptCount, std::numeric_limits<int>::max())), m_elapsed);
    }
}

// Each tick schedules the next one after its own work, so ticks don't overlap, and a tick that
// ends the session also ends the chain.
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
        qCInfo(lcSession) << "Break ended after" << maxBreakDuration << "s, uncounted";
        // Calls resume() and not endBreak(), which would count the break. The pause is over
        // afterwards, so this same tick adds a second, and silence is measured from now.
        resume(SessionPauseReason::user);
    }
    // A plain pause ends here, so silence can't stop the session during it. A break goes on to the
    // silence check but adds no elapsed time.
    if (m_pauseReason && !m_isOnBreak) {
        return;
    }
    if (!m_pauseReason) {
        // Elapsed time counts ticks and is not read from the clock, so paused seconds need no
        // subtracting later.
        assign(m_elapsed, m_elapsed + 1.0, &MacSessionManager::elapsedChanged);
    }
    if (m_lastSampleWallClock && now.secondsSince(*m_lastSampleWallClock) > motionSilenceTimeout) {
        // Silence with the headset gone is a lost headset; with it there, the feed stalled.
        endSessionForLostMotion(m_motion.availability() == MotionAvailability::available ? StopReason::motionSilence
                                                                                         : StopReason::headsetLost);
    }
}

// --- Saving

std::optional<PostureSession> MacSessionManager::recordOf(const SessionAccounting& accounting) const
{
    const Date now = m_scheduler.now();
    // Hands over the arrival of the last sample, not the moment of the stop, which comes later
    // when silence ended the session. The present time stands in only if no sample arrived.
    auto record = accounting.record(m_sessionStart.value_or(now), m_lastSampleDate.value_or(now), m_warningCount,
        m_breaksTaken, m_settings.settings().sensitivity);
    if (record) {
        record->id = m_sessionId;
    }
    return record;
}

// Gives the running session as a record without ending or saving it. The result is empty outside a
// session, and also while there is nothing to record yet.
std::optional<PostureSession> MacSessionManager::currentRecord() const
{
    if (!m_isMonitoring) {
        return std::nullopt;
    }
    // As the stop would close them, on a copy: the running streaks go on.
    SessionAccounting closed = m_accounting;
    closed.closeStreaks();
    return recordOf(closed);
}

// Expects the streaks to be closed already. The record is returned even when storing it failed, so
// stop() can still announce the session.
std::optional<PostureSession> MacSessionManager::saveSession()
{
    auto record = recordOf(m_accounting);
    if (!record) {
        qCInfo(lcSession) << "Session not saved: no time was monitored";
        return std::nullopt;
    }
    // A failed save keeps the record pending in the store for the next save; the history
    // changed either way as far as observers are concerned.
    if (auto recorded = m_history.recordSession(*record); !recorded) {
        qCWarning(lcSession).noquote()
            << QStringLiteral("Saving the session failed, it stays pending: %1").arg(recorded.error().message);
    } else {
        qCInfo(lcSession).noquote() << QStringLiteral("Session saved: %1 s monitored, %2 nudges, %3 breaks")
                                           .arg(record->totalDuration(), 0, 'f', 0)
                                           .arg(record->warningCount)
                                           .arg(record->breaksTaken);
    }
    return record;
}

} // namespace stelvane
