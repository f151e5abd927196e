#pragma once

#include "app/services/SystemStateEvents.h"

#include <QDBusConnection>

#include <memory>

class QDBusObjectPath;

namespace stelvane {

class LogindManagerProxy;
class LogindSessionProxy;
class DBusPropertiesProxy;
class ScreenSaverProxy;

// Lock and sleep from systemd-logind (PrepareForSleep; the caller's session's Lock, Unlock and
// LockedHint) and display sleep from org.freedesktop.ScreenSaver (ActiveChanged, GetActive).
// Signals are taken only from the current owners of the two services' well-known names, so
// another program on the bus cannot fake a lock or a sleep. The initial state is read
// asynchronously and announced as a change; a change seen before that read answers wins over
// the answer. A bus or service that is missing leaves its part unlocked and awake.
class DBusSystemStateEvents final : public SystemStateEvents {
    Q_OBJECT

public:
    // `loginBus` is where logind lives: the system bus in the app, a private bus in tests.
    DBusSystemStateEvents(
        const QDBusConnection& loginBus, const QDBusConnection& sessionBus, QObject* parent = nullptr);
    ~DBusSystemStateEvents() override;

    bool isScreenLocked() const override { return m_lock.value; }
    bool areScreensAsleep() const override { return m_screenSaverState.value; }

private:
    void followLogin(const QDBusConnection& bus);
    void followSession(const QDBusConnection& bus, const QDBusObjectPath& path);
    void readLockedHint();
    void followScreenSaver(const QDBusConnection& bus);
    void setLocked(bool locked);
    void setScreensAsleep(bool asleep);

    // A state with the number of times it was set, so that a read whose answer arrives after
    // a change does not undo the change.
    struct Flag {
        bool value = false;
        quint64 changes = 0;
    };
    void apply(Flag& flag, bool value, void (SystemStateEvents::*on)(), void (SystemStateEvents::*off)());

    std::unique_ptr<LogindManagerProxy> m_manager;
    std::unique_ptr<LogindSessionProxy> m_session;
    std::unique_ptr<DBusPropertiesProxy> m_sessionProperties;
    std::unique_ptr<ScreenSaverProxy> m_screenSaver;
    Flag m_lock;
    Flag m_screenSaverState;
};

} // namespace stelvane
