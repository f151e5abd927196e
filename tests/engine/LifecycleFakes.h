/*
 * Simulates the surroundings of the session lifecycle: the session, screen lock and sleep, the
 * headphones and the process activity. The session applies its pause and break rules to plain
 * members, then calls its observers directly. The other fakes hold what the test sets and what the
 * code under test asked for. Device changes are announced by plugIn() and unplug(), whereas lock
 * and sleep signals are emitted by the test itself.
 */
#pragma once

#include "app/engine/LiveSessionProviding.h"
#include "app/engine/SessionControlling.h"
#include "app/services/OutputDeviceObserving.h"
#include "app/services/ProcessActivityProviding.h"
#include "app/services/SystemStateEvents.h"

#include <QMetaMethod>
#include <QPointer>

#include <functional>
#include <set>
#include <vector>

namespace stelvane::test {

// A session that keeps the engine's pause and break rules and records what it was asked.
// Observers of the live state hear of every command, changed or not.
class FakeSession : public SessionControlling, public LiveSessionProviding {
public:
    bool isMonitoring() const override { return monitoring; }
    std::optional<SessionPauseReason> pauseReason() const override { return reason; }
    PostureState postureState() const override { return posture; }
    std::optional<Date> sessionStart() const override { return startedAt; }
    double goodPostureDuration() const override { return good; }
    double poorPostureDuration() const override { return poor; }
    double currentNeckLoadKg() const override { return neckLoadKg; }
    bool hasJudgedSample() const override { return judgedSample; }
    void observeLiveState(QObject* context, std::function<void()> changed) override
    {
        // The context is kept as a QPointer, which turns null when the object is destroyed;
        // liveStateChanged() then skips its callback instead of calling into a dead object.
        m_observers.push_back({context, std::move(changed)});
    }
    void liveStateChanged()
    {
        for (const auto& [context, changed] : m_observers) {
            if (context) {
                changed();
            }
        }
    }
    bool isOnBreak() const override { return onBreak; }
    AlertSuppression alertSuppression() const override { return suppression; }
    void setAlertSuppression(AlertSuppression value) override { suppression = value; }
    void setHeadphonesConnected(bool connected) override { headphonesConnected = connected; }
    void setAutoStartSuppressed(bool suppressed) override { autoStartSuppressed = suppressed; }

    // A user pause is the stronger one: it replaces a system pause, but a system pause does not
    // replace it. Observers are told even when the reason stays as it was. Without a session
    // nothing happens.
    void pause(SessionPauseReason newReason) override
    {
        if (!monitoring) {
            return;
        }
        // A break is itself a user pause, so it needs its own branch: otherwise a lock during a
        // break would be refused as the weaker reason. Here the break ends, breaksTaken stays, and
        // the reason becomes system.
        if (onBreak) {
            onBreak = false; // ends uncounted
            reason = newReason;
        } else if (reason != SessionPauseReason::user || newReason != SessionPauseReason::system) {
            reason = newReason;
        }
        liveStateChanged();
    }
    void resume(SessionPauseReason by) override
    {
        // A system resume cannot lift a user pause, while a user resume lifts either kind. A
        // refused call returns without telling observers.
        if (!monitoring || !reason || (reason == SessionPauseReason::user && by == SessionPauseReason::system)) {
            return;
        }
        reason.reset();
        onBreak = false;
        liveStateChanged();
    }
    void startAutoStartProbe() override { ++probeStarts; }
    void headphonesDidDisconnect() override { ++disconnects; }
    void updateConnectionState() override { ++connectionUpdates; }

    // What the shell and the menu-bar panel would do.
    void start()
    {
        // Clears any pause or break left from before, so a session starts running.
        monitoring = true;
        reason.reset();
        onBreak = false;
        liveStateChanged();
        // Called last, when the session already counts as monitoring, so the handler can pause it
        // straight away; pause() would ignore the call any earlier.
        if (onStarted) {
            onStarted();
        }
    }
    void stop()
    {
        monitoring = false;
        reason.reset();
        onBreak = false;
        liveStateChanged();
    }
    void startBreak()
    {
        // Refused while paused for whatever reason, so a break cannot take over an existing pause.
        if (monitoring && !onBreak && !reason) {
            // Pausing has to come first: with onBreak already set, pause() would take its break
            // branch and clear the flag again. Observers told by this pause run before the flag is
            // set.
            pause(SessionPauseReason::user);
            onBreak = true;
        }
    }
    void endBreak()
    {
        if (onBreak) {
            // Counted before resuming, so observers already see the new total. The user reason is
            // needed to lift the pause that startBreak() made, and resume() clears onBreak.
            ++breaksTaken;
            resume(SessionPauseReason::user);
        }
    }

    bool monitoring = false;
    std::optional<SessionPauseReason> reason;
    bool onBreak = false;
    int breaksTaken = 0;
    AlertSuppression suppression;
    bool headphonesConnected = false;
    bool autoStartSuppressed = false;
    int probeStarts = 0;
    int disconnects = 0;
    int connectionUpdates = 0;
    std::function<void()> onStarted;
    PostureState posture = PostureState::good;
    std::optional<Date> startedAt;
    double good = 0.0;
    double poor = 0.0;
    double neckLoadKg = 0.0;
    bool judgedSample = true;

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_observers;
};

// Lock and sleep events raised by the test; counts who listens.
class FakeSystemState final : public SystemStateEvents {
    Q_OBJECT
public:
    bool isScreenLocked() const override { return locked; }
    bool areScreensAsleep() const override { return screensAsleep; }

    int listeners() const { return m_listeners; }

    // Setting these two emits nothing. A test can thus set up a screen that was locked before
    // anyone listened, or emit the signal on its own.
    bool locked = false;
    bool screensAsleep = false;

protected:
    // Qt calls this for each connection made, so listeners() counts connections: one object
    // connected to two signals adds two.
    void connectNotify(const QMetaMethod&) override { ++m_listeners; }
    void disconnectNotify(const QMetaMethod& signal) override
    {
        // Qt reports an invalid method when every connection of an object goes at once.
        if (signal.isValid()) {
            --m_listeners;
        }
    }

private:
    int m_listeners = 0;
};

class FakeDeviceMonitor final : public OutputDeviceObserving {
    Q_OBJECT
public:
    bool isHeadphonesConnected() const override { return connected; }
    std::optional<QString> outputDeviceName() const override { return std::nullopt; }
    void start() override { running = true; }
    void stop() override { running = false; }
    void refresh() override { }

    void plugIn()
    {
        // Updated before the announcement, so a listener that queries the monitor gets the same
        // answer as the signal carries. The announcement goes out whether or not start() was
        // called.
        connected = true;
        announceConnection(true);
    }
    void unplug()
    {
        connected = false;
        announceConnection(false);
    }

    bool connected = false;
    bool running = false;
};

// Hands out numbered activities and remembers which are held.
class FakeActivity final : public ProcessActivityProviding {
public:
    std::optional<Token> beginActivity(quint64 options, const QString& reason) override
    {
        lastOptions = options;
        lastReason = reason;
        // Tokens start at 1 and are not reused, so overlapping activities stay distinct in held,
        // and a second begin without an end shows as a size of two.
        held.insert(++m_next);
        return m_next;
    }
    // Ending a token that is not held has no effect.
    void endActivity(Token token) override { held.erase(token); }

    std::set<Token> held;
    quint64 lastOptions = 0;
    QString lastReason;

private:
    Token m_next = 0;
};

} // namespace stelvane::test
