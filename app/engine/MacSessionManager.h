#pragma once

#include "app/engine/AlertSuppression.h"
#include "app/engine/BreakPromptPolicy.h"
#include "app/engine/LiveSessionProviding.h"
#include "app/engine/PostureInput.h"
#include "app/engine/SessionAccounting.h"
#include "app/engine/SessionAdjusting.h"
#include "app/engine/SessionCalibrating.h"
#include "app/engine/SessionControlling.h"
#include "app/engine/SessionIntentControlling.h"
#include "app/engine/SessionPauseReason.h"
#include "app/engine/SessionStatusProviding.h"
#include "app/foundation/Date.h"
#include "app/foundation/Scheduler.h"
#include "app/model/AppConnectionState.h"
#include "app/model/DetectionConfig.h"
#include "app/model/PitchSample.h"
#include "app/model/PostureContext.h"
#include "app/model/PostureDetector.h"
#include "app/model/PostureSession.h"
#include "app/model/PostureState.h"
#include "app/model/SessionSample.h"
#include "app/services/HeadMotionOrigin.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace stelvane {

struct AppSettings;
class AudioFeedbackProviding;
class HistoryStore;
class MotionProviding;
class NotificationProviding;
class SampleStream;
class SettingsStore;

// The session engine: runs one monitoring session at a time from start to stop (samples are
// judged, nudges and break prompts raised, pauses, breaks and disconnects handled, the session
// saved) and derives the readiness shown in the status pill. Main thread only; the services
// and the scheduler must outlive it.
//
// It is the observable shell around four values that hold the judgement: PostureInputResolver
// (calibration context, head movement, adaptive margin), PostureDetector, SessionAccounting
// (time, streaks, pitch, load, series, the saved record) and BreakPromptPolicy. It feeds them
// samples and time, publishes what changed, and logs the course of each session (start,
// pauses, stop and its reason, save) under the session category, never per sample.
//
// Commands never report failure: one that does not apply in the current state does nothing.
// Timing runs on the scheduler: the 1 s tick, the disconnect grace and the silence and break
// limits. Angles are radians (pitch positive when the head is down), durations seconds; the
// sample clock is PitchSample::timestamp, instants are wall-clock dates.
class MacSessionManager final : public QObject,
                                public SessionControlling,
                                public SessionAdjusting,
                                public SessionCalibrating,
                                public SessionIntentControlling,
                                public LiveSessionProviding,
                                public SessionStatusProviding {
    Q_OBJECT
    Q_PROPERTY(stelvane::AppConnectionState connectionState READ connectionState NOTIFY connectionStateChanged)
    Q_PROPERTY(stelvane::PostureState postureState READ postureState NOTIFY postureStateChanged)
    Q_PROPERTY(bool isMonitoring READ isMonitoring NOTIFY isMonitoringChanged)
    Q_PROPERTY(std::optional<stelvane::SessionPauseReason> pauseReason READ pauseReason NOTIFY pauseReasonChanged)
    Q_PROPERTY(std::optional<stelvane::Date> sessionStart READ sessionStart NOTIFY sessionStartChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(qint64 warningCount READ warningCount NOTIFY warningCountChanged)
    Q_PROPERTY(double currentPitchDelta READ currentPitchDelta NOTIFY currentPitchDeltaChanged)
    Q_PROPERTY(double goodPostureDuration READ goodPostureDuration NOTIFY goodPostureDurationChanged)
    Q_PROPERTY(double poorPostureDuration READ poorPostureDuration NOTIFY poorPostureDurationChanged)
    Q_PROPERTY(std::optional<double> goodPostureRatio READ goodPostureRatio NOTIFY goodPostureRatioChanged)
    Q_PROPERTY(stelvane::PostureContext postureContext READ postureContext NOTIFY postureContextChanged)
    Q_PROPERTY(double currentNeckLoadKg READ currentNeckLoadKg NOTIFY currentNeckLoadKgChanged)
    Q_PROPERTY(double peakNeckLoadKg READ peakNeckLoadKg NOTIFY peakNeckLoadKgChanged)
    Q_PROPERTY(bool breakDue READ breakDue NOTIFY breakDueChanged)
    Q_PROPERTY(bool isOnBreak READ isOnBreak NOTIFY isOnBreakChanged)
    Q_PROPERTY(qint64 breaksTaken READ breaksTaken NOTIFY breaksTakenChanged)
    Q_PROPERTY(qint64 breakPromptCount READ breakPromptCount NOTIFY breakPromptCountChanged)
    Q_PROPERTY(std::optional<stelvane::Date> breakStartedAt READ breakStartedAt NOTIFY breakStartedAtChanged)
    Q_PROPERTY(stelvane::AlertSuppression alertSuppression READ alertSuppression WRITE setAlertSuppression NOTIFY
            alertSuppressionChanged)
    Q_PROPERTY(bool headphonesConnected READ headphonesConnected WRITE setHeadphonesConnected NOTIFY
            headphonesConnectedChanged)
    Q_PROPERTY(bool isCalibrating READ isCalibrating WRITE setIsCalibrating NOTIFY isCalibratingChanged)
    Q_PROPERTY(bool autoStartSuppressed READ autoStartSuppressed WRITE setAutoStartSuppressed NOTIFY
            autoStartSuppressedChanged)

public:
    // Fixed limits, in seconds: the wait after a headphone disconnect before the session
    // ends, the wall-clock silence that ends a running session, the longest break.
    static constexpr double disconnectGracePeriod = 6.0;
    static constexpr double motionSilenceTimeout = 60.0;
    static constexpr double maxBreakDuration = 900.0;

    // Derives the connection state from the motion service at once.
    MacSessionManager(MotionProviding& motion, AudioFeedbackProviding& audio, NotificationProviding& notifications,
        SettingsStore& settings, HistoryStore& history, Scheduler& scheduler, QObject* parent = nullptr);
    ~MacSessionManager() override;

    // --- Commands

    // Starts a session when none runs, a calibration is stored and motion can be claimed.
    // isMonitoring is true when it returns, unless motion was refused (connectionState says why).
    void startMonitoring() override;
    // Ends the session and saves it; the figures stay readable until the next start.
    void stopMonitoring() override;
    // Ends the session without saving and clears its figures.
    void discardSession() override;
    // A system pause never replaces a user pause; either reason ends a break without counting it.
    void pause(SessionPauseReason reason) override;
    // A system resume leaves a user pause alone.
    void resume(SessionPauseReason reason) override;
    // Clears the prompt; a running session then goes on a break (a user pause). isOnBreak is
    // current when it returns.
    void startBreak() override;
    // Counts the break and resumes.
    void endBreak();
    void dismissBreakPrompt();
    // Claims motion and starts a session at the first sample, while auto-start is wanted.
    void startAutoStartProbe() override;
    void stopAutoStartProbe() override;
    // Headphones went away: the session ends after the grace period unless they return.
    void headphonesDidDisconnect() override;
    // Detection settings or the calibration changed: a fresh detector, the figures stay.
    void reloadDetector() override;
    void updateConnectionState() override;
    // A fixed session in progress for screenshots; no motion, no tasks, no callbacks.
    void applyScreenshotState() override;

    // Judges one motion sample; the sample stream of a running session calls it.
    void handleSample(const PitchSample& sample);

    // Installed by the application shell, beside isMonitoringChanged: the shell's reactions
    // (the lifecycle's process activity, the snooze reset, refreshing the history screens, the
    // session summary) must run exactly once per start and stop, at a fixed point (after the
    // state is final and, for a stop, after the save), and the summary needs the saved record,
    // which a NOTIFY signal does not carry. Observers that only show the state use the signal.
    // onSessionFinished gets the saved record of a session with at least 60 s of monitored time.
    void setOnMonitoringChanged(std::function<void(bool)> callback) { m_onMonitoringChanged = std::move(callback); }
    void setOnSessionFinished(std::function<void(const PostureSession&)> callback)
    {
        m_onSessionFinished = std::move(callback);
    }

    // --- Queries

    // Auto-start is on, a calibration is stored, and nothing runs, calibrates or suppresses it.
    bool shouldAutoStart() const;
    // Good share of monitored time, 0 to 1; absent when not monitoring or under 20 s monitored.
    std::optional<double> goodPostureRatio() const override { return m_goodPostureRatio; }

    // The detector's thresholds for these settings.
    static DetectionConfig detectionConfig(const AppSettings& settings);

    // --- Observable state

    const AppConnectionState& connectionState() const { return m_connectionState; }
    PostureState postureState() const override { return m_postureState; }
    bool isMonitoring() const override { return m_isMonitoring; }
    std::optional<SessionPauseReason> pauseReason() const override { return m_pauseReason; }
    std::optional<Date> sessionStart() const override { return m_sessionStart; }
    // Seconds counted by the tick while running.
    double elapsed() const { return m_elapsed; }
    qint64 warningCount() const { return m_warningCount; }
    // Smoothed drop below the baseline as screens show it.
    double currentPitchDelta() const override { return figures().currentPitchDelta; }
    double goodPostureDuration() const override { return figures().goodPostureDuration; }
    double poorPostureDuration() const override { return figures().poorPostureDuration; }
    PostureContext postureContext() const { return m_input.context(); }
    double currentNeckLoadKg() const override { return figures().currentNeckLoadKg; }
    bool hasJudgedSample() const override { return figures().hasJudgedSample; }
    double peakNeckLoadKg() const override { return figures().peakNeckLoadKg; }
    bool breakDue() const { return m_breakDue; }
    bool isOnBreak() const override { return m_isOnBreak; }
    qint64 breaksTaken() const { return m_breaksTaken; }
    qint64 breakPromptCount() const { return m_breakPromptCount; }
    std::optional<Date> breakStartedAt() const { return m_breakStartedAt; }
    AlertSuppression alertSuppression() const override { return m_alertSuppression; }
    bool headphonesConnected() const override { return m_headphonesConnected; }
    // Where head motion comes from, for the texts that say how to get it flowing.
    HeadMotionOrigin motionOrigin() const override;
    MotionAvailability motionAvailability() const override;
    bool isCalibrating() const override { return m_isCalibrating; }
    bool autoStartSuppressed() const { return m_autoStartSuppressed; }
    const SettingsStore& settingsStore() const override { return m_settings; }

    // The lifecycle coordinator keeps this current.
    void setAlertSuppression(AlertSuppression suppression) override;
    // On a change the connection state is derived again; a reconnect ends the disconnect grace.
    void setHeadphonesConnected(bool connected) override;
    void setIsCalibrating(bool calibrating) override;
    // Setting it true also ends a running auto-start probe.
    void setAutoStartSuppressed(bool suppressed) override;
    // The widget snapshot follows isMonitoring, pauseReason and postureState.
    void observeLiveState(QObject* context, std::function<void()> changed) override;
    void observeHeadphones(QObject* context, std::function<void()> changed) override;
    // The tray and the Today screen follow every value they read.
    void observeStatus(QObject* context, std::function<void()> changed) override;

    // The record a stop would save now, identifier included, or none when no session runs or
    // no time was monitored yet; what the running-session record keeps.
    std::optional<PostureSession> currentRecord() const;

    // Session figures that screens and the saved record use.
    const QList<SessionSample>& series() const { return m_accounting.series(); }
    std::optional<Date> lastSampleDate() const { return m_lastSampleDate; }
    double currentGoodStreak() const { return figures().currentGoodStreak; }
    double currentPoorStreak() const { return figures().currentPoorStreak; }
    double longestGoodStreak() const { return figures().longestGoodStreak; }
    double longestPoorStreak() const { return figures().longestPoorStreak; }
    // Extra drop the detector currently needs after dips that ended without a warning.
    double adaptiveDipMargin() const { return m_input.adaptiveDipMargin(); }
    // The running detector's thresholds; absent while not monitoring.
    std::optional<DetectionConfig> activeDetectionConfig() const;

Q_SIGNALS:
    void connectionStateChanged();
    void postureStateChanged();
    void isMonitoringChanged();
    void pauseReasonChanged();
    void sessionStartChanged();
    void elapsedChanged();
    void warningCountChanged();
    void currentPitchDeltaChanged();
    void goodPostureDurationChanged();
    void poorPostureDurationChanged();
    void goodPostureRatioChanged();
    void postureContextChanged();
    void currentNeckLoadKgChanged();
    void peakNeckLoadKgChanged();
    void breakDueChanged();
    void isOnBreakChanged();
    void breaksTakenChanged();
    void breakPromptCountChanged();
    void breakStartedAtChanged();
    void alertSuppressionChanged();
    void headphonesConnectedChanged();
    void isCalibratingChanged();
    void autoStartSuppressedChanged();

private:
    // Why a session ended, for the log.
    enum class StopReason {
        user, // a toggle, a command, an intent or the application's termination
        motionSilence, // no sample for 60 s while the headset was there
        headsetLost, // no sample for 60 s after the headset went away
        disconnectGrace, // the headphones stayed away for the 6 s grace
    };
    // The log line of a stop for lost motion, in the terms of the motion's source.
    QString lostMotionStopText(StopReason reason) const;

    // Assigns and emits `changed` on a real change.
    template <class T>
    void assign(T& field, const T& value, void (MacSessionManager::*changed)());

    const SessionAccounting::Figures& figures() const { return m_accounting.figures(); }
    // Emits the signals of the context and the figures that differ from the values before.
    void publish(PostureContext contextBefore, const SessionAccounting::Figures& before);
    // The session that `serial` named is still running: no observer stopped, restarted or
    // reloaded it from a signal.
    bool isStillSession(quint64 serial) const { return m_isMonitoring && m_detector && m_sessionSerial == serial; }

    void registerWarning(double timestamp);
    void checkBreakDue(double timestamp);

    void configureDetector();
    void resetSessionStats();
    void startSampleTask();
    void scheduleTick();
    void tick();
    // Cancels the sample, tick and grace tasks and releases the session's motion claim.
    void releaseSession();
    void stop(StopReason reason);
    void endSessionForLostMotion(StopReason reason);
    std::optional<PostureSession> saveSession();
    // The record of the session over `accounting`'s figures as of now.
    std::optional<PostureSession> recordOf(const SessionAccounting& accounting) const;
    void requestNotificationsOnFirstStart();

    void setPostureState(PostureState state);
    void setPauseReason(std::optional<SessionPauseReason> reason);
    void setIsMonitoring(bool monitoring);
    void refreshGoodPostureRatio();

    // Services.
    MotionProviding& m_motion;
    AudioFeedbackProviding& m_audio;
    NotificationProviding& m_notifications;
    SettingsStore& m_settings;
    HistoryStore& m_history;
    Scheduler& m_scheduler;

    std::function<void(bool)> m_onMonitoringChanged;
    std::function<void(const PostureSession&)> m_onSessionFinished;

    // Observable state.
    AppConnectionState m_connectionState;
    PostureState m_postureState = PostureState::good;
    bool m_isMonitoring = false;
    std::optional<SessionPauseReason> m_pauseReason;
    std::optional<Date> m_sessionStart;
    double m_elapsed = 0.0;
    qint64 m_warningCount = 0;
    std::optional<double> m_goodPostureRatio;
    bool m_breakDue = false;
    bool m_isOnBreak = false;
    qint64 m_breaksTaken = 0;
    qint64 m_breakPromptCount = 0;
    std::optional<Date> m_breakStartedAt;
    AlertSuppression m_alertSuppression;
    bool m_headphonesConnected = false;
    bool m_isCalibrating = false;
    bool m_autoStartSuppressed = false;

    // Judgement: present only while monitoring, except the values, which keep a finished
    // session's figures readable.
    std::optional<PostureDetector> m_detector;
    PostureInputResolver m_input;
    SessionAccounting m_accounting;
    BreakPromptPolicy m_breakPolicy;
    // The identifier of the session's record, chosen at its start: every record kept while it
    // runs and the one its stop saves are the same session.
    QUuid m_sessionId;
    // Moves at every start, stop, discard and reload, so a sample interrupted by one of them
    // from a signal handler goes no further.
    quint64 m_sessionSerial = 0;

    // Tasks and motion claims. Dropping a stream ends it and takes it out of the fan-out.
    std::unique_ptr<SampleStream> m_sampleStream;
    bool m_holdsMotion = false;
    TaskHandle m_tickTask;
    TaskHandle m_disconnectGraceTask;
    std::unique_ptr<SampleStream> m_autoStartProbe;
    bool m_probeHoldsMotion = false;

    // Wall-clock instants of the last sample: the silence timer, and the saved end date.
    std::optional<Date> m_lastSampleWallClock;
    std::optional<Date> m_lastSampleDate;
};

} // namespace stelvane
