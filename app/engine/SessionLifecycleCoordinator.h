#pragma once

#include "app/engine/AlertSuppression.h"
#include "app/services/ProcessActivityProviding.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace stelvane {

class OutputDeviceObserving;
class SessionControlling;
class SettingsStore;
class SystemStateEvents;

// Keeps the session in step with the machine: screen lock, display sleep and system sleep
// silence alerts (the session's alertSuppression) and, with pauseWhenLocked on, pause a running
// session until the last of them ends. Forwards headphone arrivals and departures to the
// session, and holds a process activity while a session runs unpaused by the system.
// Main thread only; every collaborator must outlive it.
class SessionLifecycleCoordinator final : public QObject {
    Q_OBJECT

public:
    using SuppressionProbe = std::function<AlertSuppression()>;

    // User-initiated work that still lets the machine sleep when idle.
    static constexpr quint64 activityOptions = 0x00EFFFFF;
    static inline const QString activityReason = QStringLiteral("Posture monitoring");

    SessionLifecycleCoordinator(SessionControlling& session, const SettingsStore& settings,
        OutputDeviceObserving& devices, SystemStateEvents& systemState, ProcessActivityProviding& activity,
        QObject* parent = nullptr);
    ~SessionLifecycleCoordinator() override;

    // What start() takes as the machine's state; currentSuppression() unless replaced.
    void setInitialSuppression(SuppressionProbe probe) { m_initialSuppression = std::move(probe); }

    // Follows the machine's events, adds its present state to the suppression (without
    // pausing) and starts the headphone monitor. Does nothing while already started.
    void start();
    // Stops following events and the headphone monitor and ends the activity. The suppression
    // and pausedBySystem keep their values; start() works again.
    void stop();
    // A session has started: paused at once while suppressed (with pauseWhenLocked on).
    void monitoringDidStart();
    // The end of a snooze: resumes, or turns into a system pause while still suppressed.
    void resumeAfterSnooze();

    void addSuppression(AlertSuppression member);
    void removeSuppression(AlertSuppression member);

    void beginActivity();
    void endActivity();

    // The machine's state now, as the system-state source last reported it.
    AlertSuppression currentSuppression() const;

    void headphonesDidConnect();
    void headphonesDidDisconnect();

    // The session's current system pause was made here.
    bool pausedBySystem() const { return m_pausedBySystem; }
    bool holdsActivity() const { return m_activityToken.has_value(); }
    bool isStarted() const { return !m_observers.empty(); }

private:
    bool pauseWhenLocked() const;
    void pauseForSystem();

    SessionControlling& m_session;
    const SettingsStore& m_settings;
    OutputDeviceObserving& m_devices;
    SystemStateEvents& m_systemState;
    ProcessActivityProviding& m_activity;
    std::vector<QMetaObject::Connection> m_observers;
    std::optional<ProcessActivityProviding::Token> m_activityToken;
    bool m_pausedBySystem = false;
    SuppressionProbe m_initialSuppression;
};

} // namespace stelvane
