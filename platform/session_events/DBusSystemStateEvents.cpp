/*
 * Turns D-Bus signals from the login manager and the screen saver into lock, sleep and display
 * events. Each source is followed the same way: a proxy is created, its signals are connected, and
 * then the current state is requested asynchronously, so a change during the request is still
 * heard. Lock and display state pass through apply(), which counts reports and emits on a real
 * change; system sleep is forwarded directly, without stored state. The session can be followed
 * only after the login manager has answered with its object path.
 */
#include "platform/session_events/DBusSystemStateEvents.h"

#include "app/foundation/Logging.h"

#include <QDBusAbstractInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace stelvane {

namespace {

const QString logindName = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString lockedHint = QStringLiteral("LockedHint");
const QString screenSaverName = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// Runs `done` with the reply of `call` while `context` exists.
template <class Reply, class Done>
void onReply(const QDBusPendingCall& call, QObject* context, Done done)
{
    // The watcher is a child of the context and the context is also the receiver, so destroying
    // the context drops the reply instead of calling into a dead object.
    auto* watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [done](QDBusPendingCallWatcher* finished) {
        // Deletion is deferred because the watcher is still emitting this signal and the reply is
        // built from it on the next line.
        finished->deleteLater();
        done(Reply(*finished));
    });
}

} // namespace

// Each proxy is bound to a well-known name; QtDBus then delivers its signals only when they
// come from that name's current owner, and the bus's match rule names the sender too.

class LogindManagerProxy : public QDBusAbstractInterface {
    Q_OBJECT
public:
    explicit LogindManagerProxy(const QDBusConnection& bus)
        : QDBusAbstractInterface(logindName, logindPath, "org.freedesktop.login1.Manager", bus, nullptr)
    {
    }

Q_SIGNALS:
    // QtDBus matches proxy signals to bus members by name and argument types, so these
    // declarations must keep the spelling and signature used on the bus.
    void PrepareForSleep(bool start);
};

class LogindSessionProxy : public QDBusAbstractInterface {
    Q_OBJECT
public:
    LogindSessionProxy(const QDBusConnection& bus, const QString& path)
        : QDBusAbstractInterface(logindName, path, "org.freedesktop.login1.Session", bus, nullptr)
    {
    }

Q_SIGNALS:
    void Lock();
    void Unlock();
};

class DBusPropertiesProxy : public QDBusAbstractInterface {
    Q_OBJECT
public:
    DBusPropertiesProxy(const QDBusConnection& bus, const QString& service, const QString& path)
        : QDBusAbstractInterface(service, path, "org.freedesktop.DBus.Properties", bus, nullptr)
    {
    }

Q_SIGNALS:
    // The argument order is fixed by the standard properties interface: the interface concerned,
    // properties with their new values, then names of properties that changed without a value
    // being sent.
    void PropertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated);
};

class ScreenSaverProxy : public QDBusAbstractInterface {
    Q_OBJECT
public:
    explicit ScreenSaverProxy(const QDBusConnection& bus)
        : QDBusAbstractInterface(screenSaverName, screenSaverPath, "org.freedesktop.ScreenSaver", bus, nullptr)
    {
    }

Q_SIGNALS:
    void ActiveChanged(bool active);
};

DBusSystemStateEvents::DBusSystemStateEvents(
    const QDBusConnection& loginBus, const QDBusConnection& sessionBus, QObject* parent)
    : SystemStateEvents(parent)
{
    // QtDBus relays a signal only when it knows its argument types by name.
    qRegisterMetaType<QDBusVariant>();
    followLogin(loginBus);
    followScreenSaver(sessionBus);
}

// Defined here, where the proxy classes are complete; the header only declares them, and
// unique_ptr needs the full type to delete one.
DBusSystemStateEvents::~DBusSystemStateEvents() = default;

void DBusSystemStateEvents::followLogin(const QDBusConnection& bus)
{
    if (!bus.isConnected()) {
        qCInfo(lcLifecycle) << "no bus for the login manager; lock and sleep are not followed";
        return;
    }
    m_manager = std::make_unique<LogindManagerProxy>(bus);
    connect(m_manager.get(), &LogindManagerProxy::PrepareForSleep, this, [this](bool start) {
        // The signal comes twice per sleep: true before the system suspends and false after it
        // resumes.
        if (start) {
            Q_EMIT willSleep();
        } else {
            Q_EMIT didWake();
        }
    });
    // "auto" is the caller's own session, or the user's display session when the process
    // runs outside one (a user service, for instance).
    onReply<QDBusPendingReply<QDBusObjectPath>>(
        m_manager->asyncCall(QStringLiteral("GetSession"), QStringLiteral("auto")), this,
        [this, bus](const QDBusPendingReply<QDBusObjectPath>& reply) {
            // Without a session the manager proxy stays in place, so sleep is still followed and
            // just the lock state remains at its default.
            if (reply.isError()) {
                qCInfo(lcLifecycle) << "no login session; screen lock is not followed:" << reply.error().name();
                return;
            }
            followSession(bus, reply.value());
        });
}

void DBusSystemStateEvents::followSession(const QDBusConnection& bus, const QDBusObjectPath& path)
{
    m_session = std::make_unique<LogindSessionProxy>(bus, path.path());
    connect(m_session.get(), &LogindSessionProxy::Lock, this, [this] { setLocked(true); });
    connect(m_session.get(), &LogindSessionProxy::Unlock, this, [this] { setLocked(false); });

    // Desktops that lock by themselves report it through LockedHint, without Lock.
    m_sessionProperties = std::make_unique<DBusPropertiesProxy>(bus, logindName, path.path());
    connect(m_sessionProperties.get(), &DBusPropertiesProxy::PropertiesChanged, this,
        [this](const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated) {
            // The signal covers all interfaces of the session object, so changes to others are
            // passed over.
            if (interfaceName != sessionInterface) {
                return;
            }
            // A missing key gives an invalid QVariant, whose toBool() would be false. The type
            // check keeps an update about some other property from being taken as an unlock.
            const QVariant hint = changed.value(lockedHint);
            if (hint.metaType() == QMetaType::fromType<bool>()) {
                setLocked(hint.toBool());
            } else if (invalidated.contains(lockedHint)) {
                // An invalidated property is named without its new value, so it has to be fetched.
                readLockedHint();
            }
        });
    // Asked for after the connections above are made, so that no change falls between the read and
    // the first signal.
    readLockedHint();
}

void DBusSystemStateEvents::readLockedHint()
{
    // Remembers how many reports had arrived when the read was sent. If it is 0 and Lock then
    // raises it to 1, an older answer of false no longer matches and is dropped, leaving the
    // screen locked.
    const quint64 changesBefore = m_lock.changes;
    onReply<QDBusPendingReply<QDBusVariant>>(
        m_sessionProperties->asyncCall(QStringLiteral("Get"), sessionInterface, lockedHint), this,
        [this, changesBefore](const QDBusPendingReply<QDBusVariant>& reply) {
            if (reply.isError()) {
                qCInfo(lcLifecycle) << "the login session gives no lock state:" << reply.error().name();
                return;
            }
            const QVariant value = reply.value().variant();
            if (changesBefore == m_lock.changes && value.metaType() == QMetaType::fromType<bool>()) {
                setLocked(value.toBool());
            }
        });
}

void DBusSystemStateEvents::followScreenSaver(const QDBusConnection& bus)
{
    if (!bus.isConnected()) {
        qCInfo(lcLifecycle) << "no session bus; display sleep is not followed";
        return;
    }
    m_screenSaver = std::make_unique<ScreenSaverProxy>(bus);
    connect(
        m_screenSaver.get(), &ScreenSaverProxy::ActiveChanged, this, [this](bool active) { setScreensAsleep(active); });
    // Same guard as for the lock: an ActiveChanged that arrives before the answer to GetActive
    // raises the count and makes that answer void.
    const quint64 changesBefore = m_screenSaverState.changes;
    onReply<QDBusPendingReply<bool>>(m_screenSaver->asyncCall(QStringLiteral("GetActive")), this,
        [this, changesBefore](const QDBusPendingReply<bool>& reply) {
            if (reply.isError()) {
                qCInfo(lcLifecycle) << "no screen saver; display sleep is not followed:" << reply.error().name();
                return;
            }
            if (changesBefore == m_screenSaverState.changes) {
                setScreensAsleep(reply.value());
            }
        });
}

void DBusSystemStateEvents::setLocked(bool locked)
{
    apply(m_lock, locked, &SystemStateEvents::screenLocked, &SystemStateEvents::screenUnlocked);
}

void DBusSystemStateEvents::setScreensAsleep(bool asleep)
{
    apply(m_screenSaverState, asleep, &SystemStateEvents::screensDidSleep, &SystemStateEvents::screensDidWake);
}

void DBusSystemStateEvents::apply(
    Flag& flag, bool value, void (SystemStateEvents::*on)(), void (SystemStateEvents::*off)())
{
    // Counted before the comparison, since a report that repeats the current value must also
    // outdate a pending read. With the flag still false, an Unlock emits nothing but takes the
    // count from 0 to 1, so a late answer of true cannot lock it.
    ++flag.changes;
    if (value == flag.value) {
        return;
    }
    // Stored before the signal goes out, so a slot that asks isScreenLocked() or
    // areScreensAsleep() already sees the new state.
    flag.value = value;
    Q_EMIT(this->*(value ? on : off))();
}

} // namespace stelvane

#include "DBusSystemStateEvents.moc"
