/*
 * Turns screen lock, sleep and headphone events into calls on the session. The session's
 * suppression set is the shared state: lock and sleep events add or remove members, and the set
 * being empty or not decides whether a system pause may end or must begin. A flag remembers that
 * the pause was made here, so that clearing the set resumes only such a pause. The process
 * activity follows the same path, ending with a system pause and beginning again with the resume.
 */
#include "app/engine/SessionLifecycleCoordinator.h"

#include "app/engine/SessionControlling.h"
#include "app/foundation/Logging.h"
#include "app/services/OutputDeviceObserving.h"
#include "app/services/SystemStateEvents.h"
#include "app/storage/SettingsStore.h"

#include <QPointer>

namespace stelvane {

SessionLifecycleCoordinator::SessionLifecycleCoordinator(SessionControlling& session, const SettingsStore& settings,
    OutputDeviceObserving& devices, SystemStateEvents& systemState, ProcessActivityProviding& activity, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_settings(settings)
    , m_devices(devices)
    , m_systemState(systemState)
    , m_activity(activity)
    , m_initialSuppression([this] { return currentSuppression(); })
{
}

SessionLifecycleCoordinator::~SessionLifecycleCoordinator()
{
    // The observers and the monitor's actions die with us; an activity must not.
    endActivity();
}

void SessionLifecycleCoordinator::start()
{
    if (isStarted()) {
        return;
    }
    // The stored connections also serve as the started mark: isStarted() is true while the list
    // holds any.
    const auto observe = [this](void (SystemStateEvents::*signal)(), AlertSuppression member, bool add) {
        m_observers.push_back(connect(&m_systemState, signal, this, [this, member, add] {
            if (add) {
                addSuppression(member);
            } else {
                removeSuppression(member);
            }
        }));
    };
    // Display sleep and machine sleep share one member, and the set does not count: after
    // screensDidSleep and willSleep, the first wake event of either kind removes it.
    observe(&SystemStateEvents::screensDidSleep, AlertSuppression::asleep(), true);
    observe(&SystemStateEvents::screensDidWake, AlertSuppression::asleep(), false);
    observe(&SystemStateEvents::willSleep, AlertSuppression::asleep(), true);
    observe(&SystemStateEvents::didWake, AlertSuppression::asleep(), false);
    observe(&SystemStateEvents::screenLocked, AlertSuppression::screenLocked(), true);
    observe(&SystemStateEvents::screenUnlocked, AlertSuppression::screenLocked(), false);

    // Only recorded: a session that starts later is paused by monitoringDidStart.
    AlertSuppression suppression = m_session.alertSuppression();
    suppression.insert(m_initialSuppression());
    m_session.setAlertSuppression(suppression);

    // The monitor outlives this object and may still hold the callbacks, so they check a pointer
    // that turns null on destruction.
    const QPointer<SessionLifecycleCoordinator> self(this);
    m_devices.setOnConnect([self] {
        if (self) {
            self->headphonesDidConnect();
        }
    });
    m_devices.setOnDisconnect([self] {
        if (self) {
            self->headphonesDidDisconnect();
        }
    });
    m_devices.start();
    m_session.updateConnectionState();
}

void SessionLifecycleCoordinator::stop()
{
    for (const auto& observer : m_observers) {
        disconnect(observer);
    }
    m_observers.clear();
    m_devices.setOnConnect({});
    m_devices.setOnDisconnect({});
    m_devices.stop();
    endActivity();
}

void SessionLifecycleCoordinator::monitoringDidStart()
{
    if (pauseWhenLocked() && !m_session.alertSuppression().isEmpty()) {
        m_pausedBySystem = true;
        m_session.pause(SessionPauseReason::system);
        return;
    }
    // A flag left from an earlier session would make the next unlock resume a pause this session
    // never had.
    m_pausedBySystem = false;
    beginActivity();
}

void SessionLifecycleCoordinator::resumeAfterSnooze()
{
    // The user pause has to end first, because a system pause does not replace it.
    m_session.resume(SessionPauseReason::user);
    // A snooze that ends while the screen is still locked becomes a system pause that ends at
    // unlock.
    if (pauseWhenLocked() && !m_session.alertSuppression().isEmpty() && m_session.isMonitoring()) {
        pauseForSystem();
    }
}

void SessionLifecycleCoordinator::addSuppression(AlertSuppression member)
{
    AlertSuppression suppression = m_session.alertSuppression();
    suppression.insert(member);
    m_session.setAlertSuppression(suppression);

    if (!pauseWhenLocked() || !m_session.isMonitoring()) {
        return;
    }
    // A user pause, a snooze or an earlier system pause stays as it is.
    if (m_session.pauseReason() && !m_session.isOnBreak()) {
        return;
    }
    pauseForSystem();
}

void SessionLifecycleCoordinator::removeSuppression(AlertSuppression member)
{
    AlertSuppression suppression = m_session.alertSuppression();
    suppression.remove(member);
    m_session.setAlertSuppression(suppression);

    // The setting is not consulted: a pause made while it was on ends even after it went off.
    if (!m_pausedBySystem || !suppression.isEmpty()) {
        return;
    }
    m_pausedBySystem = false;
    m_session.resume(SessionPauseReason::system);
    if (m_session.isMonitoring()) {
        beginActivity();
    }
}

void SessionLifecycleCoordinator::pauseForSystem()
{
    m_pausedBySystem = true;
    m_session.pause(SessionPauseReason::system);
    endActivity();
}

void SessionLifecycleCoordinator::beginActivity()
{
    // Holds at most one activity, so repeated calls need only one end.
    if (!m_activityToken) {
        m_activityToken = m_activity.beginActivity(activityOptions, activityReason);
    }
}

void SessionLifecycleCoordinator::endActivity()
{
    if (m_activityToken) {
        m_activity.endActivity(*m_activityToken);
    }
    m_activityToken.reset();
}

AlertSuppression SessionLifecycleCoordinator::currentSuppression() const
{
    AlertSuppression suppression;
    if (m_systemState.isScreenLocked()) {
        suppression.insert(AlertSuppression::screenLocked());
    }
    if (m_systemState.areScreensAsleep()) {
        suppression.insert(AlertSuppression::asleep());
    }
    return suppression;
}

void SessionLifecycleCoordinator::headphonesDidConnect()
{
    // Marking the connection first ends a running disconnect grace before the probe starts.
    m_session.setHeadphonesConnected(true);
    m_session.startAutoStartProbe();
}

void SessionLifecycleCoordinator::headphonesDidDisconnect()
{
    m_session.setHeadphonesConnected(false);
    m_session.headphonesDidDisconnect();
}

bool SessionLifecycleCoordinator::pauseWhenLocked() const
{
    // Read afresh at each event, so a changed setting counts from the next one.
    return m_settings.settings().pauseWhenLocked;
}

} // namespace stelvane
