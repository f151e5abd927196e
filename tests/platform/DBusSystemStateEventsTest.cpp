/*
 * Runs the D-Bus source of lock, sleep and screen state against fake services on a private bus.
 * The fakes answer the startup reads and emit the signals; the source turns them into state and
 * its own signals, which the coordinator uses to pause and resume a session. Everything crosses
 * the bus asynchronously, so the tests wait on conditions with the event loop running. The
 * services must be up before the source is created if its startup reads are to find them.
 */
#include "platform/session_events/DBusSystemStateEvents.h"
#include "app/engine/SessionLifecycleCoordinator.h"
#include "tests/engine/LifecycleFakes.h"
#include "tests/engine/SessionFixture.h"
#include "tests/support/Environment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

const QString logindName = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_34");
const QString screenSaverName = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The class info sets the interface name the object is exported under; without it Qt would derive
// one from the class name and calls addressed to the logind interface would miss.
class FakeLoginManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList lookups;

public Q_SLOTS:
    // Answers every id with the same session path and records the id, so a test can see what was
    // asked for.
    QDBusObjectPath GetSession(const QString& id)
    {
        lookups.append(id);
        return QDBusObjectPath(sessionPath);
    }

Q_SIGNALS:
    void PrepareForSleep(bool start);
};

class FakeLoginSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)
public:
    // Runs when the property is read over the bus. The count tells startWithServices that the
    // source's startup read has arrived; it is mutable because a property getter is const.
    bool lockedHint() const
    {
        ++reads;
        return locked;
    }

    bool locked = false;
    mutable int reads = 0;

Q_SIGNALS:
    void Lock();
    void Unlock();
};

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    bool active = false;
    int reads = 0;

public Q_SLOTS:
    bool GetActive()
    {
        ++reads;
        return active;
    }

Q_SIGNALS:
    void ActiveChanged(bool active);
};

// Signals have to be exported for Q_EMIT on a fake to reach the bus, slots for the method calls,
// and properties for reading LockedHint.
constexpr auto exported
    = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;

// Fake logind and screen saver, each on a bus connection of its own, on the private bus; the
// code under test uses that bus for both, as the app uses the system and the session bus. The
// session manager is the real one, over fakes and virtual time.
class SystemStateBusTest : public test::SessionFixture {
protected:
    void SetUp() override { STELVANE_REQUIRE_SERVICE(QDBusConnection::sessionBus().isConnected(), "the session bus"); }

    // The source goes first, while its peers are still connected. Named connections stay in Qt's
    // process-wide table until they are disconnected, so leaving them would hand the next test an
    // old connection under the same name. Each one is asked to release both service names,
    // whichever it owns.
    void TearDown() override
    {
        events.reset();
        for (const QString& name : m_connections) {
            QDBusConnection bus(name);
            bus.unregisterService(logindName);
            bus.unregisterService(screenSaverName);
            QDBusConnection::disconnectFromBus(name);
        }
    }

    // Remembers the name so that TearDown closes the connection.
    QDBusConnection connect(const QString& name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }

    // The objects are registered before the name, so a client that sees the service on the bus
    // also finds its objects.
    void serveLogind()
    {
        QDBusConnection bus = connect(QStringLiteral("fake-logind"));
        ASSERT_TRUE(bus.registerObject(managerPath, &login, exported));
        ASSERT_TRUE(bus.registerObject(sessionPath, &loginSession, exported));
        ASSERT_TRUE(bus.registerService(logindName));
    }

    void serveScreenSaver()
    {
        QDBusConnection bus = connect(QStringLiteral("fake-screensaver"));
        ASSERT_TRUE(bus.registerObject(screenSaverPath, &screenSaver, exported));
        ASSERT_TRUE(bus.registerService(screenSaverName));
    }

    // Both services, and the events source once it has read their state.
    void startWithServices()
    {
        serveLogind();
        serveScreenSaver();
        events = std::make_unique<DBusSystemStateEvents>(QDBusConnection::sessionBus(), QDBusConnection::sessionBus());
        // The bus has our match rules once a service has answered the read that follows them.
        ASSERT_TRUE(QTest::qWaitFor([this] { return loginSession.reads > 0 && screenSaver.reads > 0; }, 5000));
    }

    // Qt does not send PropertiesChanged for exported properties by itself, so the signal is built
    // by hand. The field is set first so that a fresh read agrees with the signal, and the message
    // leaves through the fake's connection so that its sender owns the logind name.
    void lockedHintChanges(bool locked)
    {
        loginSession.locked = locked;
        QDBusMessage changed = QDBusMessage::createSignal(
            sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        // The arguments are the interface, the changed values and the names of invalidated
        // properties, here none.
        changed << QStringLiteral("org.freedesktop.login1.Session")
                << QVariantMap{{QStringLiteral("LockedHint"), locked}} << QStringList();
        ASSERT_TRUE(QDBusConnection(QStringLiteral("fake-logind")).send(changed));
    }

    FakeLoginManager login;
    FakeLoginSession loginSession;
    FakeScreenSaver screenSaver;
    // Null until startWithServices creates it, so that a test can set the fakes' initial state
    // first.
    std::unique_ptr<DBusSystemStateEvents> events;

private:
    QStringList m_connections;
};

TEST_F(SystemStateBusTest, ReadsTheStateTheServicesStartIn)
{
    // Set before the source exists, so only the startup reads can report it: no signal is emitted
    // in this test.
    loginSession.locked = true;
    screenSaver.active = true;
    startWithServices();
    // startWithServices returns once the fakes have been read, but the replies may still be on
    // their way, hence the second wait.
    EXPECT_TRUE(QTest::qWaitFor([this] { return events->isScreenLocked() && events->areScreensAsleep(); }, 5000));
    EXPECT_EQ(login.lookups, QStringList{QStringLiteral("auto")});
}

TEST_F(SystemStateBusTest, PausesTheSessionWhileTheMachineIsLockedOrAsleep)
{
    startWithServices();
    ASSERT_FALSE(events->isScreenLocked());
    test::FakeDeviceMonitor devices;
    test::FakeActivity activity;
    SessionLifecycleCoordinator coordinator(*manager, settings, devices, *events, activity);
    // Passes the start of monitoring on to the coordinator, so it has to be in place before
    // startMonitoring.
    manager->setOnMonitoringChanged([&](bool monitoring) {
        if (monitoring) {
            coordinator.monitoringDidStart();
        }
    });
    coordinator.start();
    manager->startMonitoring();
    sample(0.0);
    ASSERT_TRUE(manager->isMonitoring());

    const auto pausedBySystem = [&] { return manager->pauseReason() == SessionPauseReason::system; };
    // Resumed means more than monitoring again: the pause reason is cleared and exactly one
    // activity is held, so one left over from an earlier step would show.
    const auto resumed
        = [&] { return manager->isMonitoring() && !manager->pauseReason() && activity.held.size() == 1; };
    struct Step {
        const char* name;
        std::function<void()> begin;
        std::function<void()> end;
    };
    // Each pair reports the same kind of interruption through a different signal, and each alone
    // must pause and resume the session.
    const Step steps[] = {
        {"Lock and Unlock", [&] { Q_EMIT loginSession.Lock(); }, [&] { Q_EMIT loginSession.Unlock(); }},
        {"PrepareForSleep", [&] { Q_EMIT login.PrepareForSleep(true); }, [&] { Q_EMIT login.PrepareForSleep(false); }},
        {"LockedHint", [&] { lockedHintChanges(true); }, [&] { lockedHintChanges(false); }},
        {"ActiveChanged", [&] { Q_EMIT screenSaver.ActiveChanged(true); },
            [&] { Q_EMIT screenSaver.ActiveChanged(false); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.begin();
        EXPECT_TRUE(QTest::qWaitFor(pausedBySystem, 5000));
        EXPECT_TRUE(activity.held.empty());
        step.end();
        // Waiting for the full resume also prepares the next step; otherwise its wait for a pause
        // could be met by the pause of this one.
        EXPECT_TRUE(QTest::qWaitFor(resumed, 5000));
    }
}

TEST_F(SystemStateBusTest, IgnoresTheSameSignalsFromAnotherName)
{
    startWithServices();
    QStringList heard;
    // Writes signals into one list in order of arrival, which separate counters could not show.
    const auto record = [&](void (SystemStateEvents::*signal)(), const char* name) {
        QObject::connect(events.get(), signal, events.get(), [&heard, name] { heard.append(QLatin1String(name)); });
    };
    record(&SystemStateEvents::screenLocked, "locked");
    record(&SystemStateEvents::willSleep, "willSleep");
    record(&SystemStateEvents::didWake, "didWake");
    record(&SystemStateEvents::screensDidSleep, "screensAsleep");

    QDBusConnection impostor = connect(QStringLiteral("impostor"));
    ASSERT_TRUE(impostor.registerService(QStringLiteral("org.example.Impostor")));
    // The unique name of the connection the source listens on, needed to address a message to it
    // directly.
    const QString target = QDBusConnection::sessionBus().baseService();
    struct Forged {
        QString path;
        QString interface;
        QString member;
        QVariantList arguments;
    };
    // Copies of the signals the real services send, with matching path, interface, member and
    // arguments; only the sender differs.
    const Forged forged[] = {
        {sessionPath, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"), {}},
        {managerPath, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), {true}},
        {sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
            {QStringLiteral("org.freedesktop.login1.Session"), QVariantMap{{QStringLiteral("LockedHint"), true}},
                QStringList()}},
        {screenSaverPath, QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), {true}},
    };
    for (const Forged& signal : forged) {
        // Broadcast, and sent straight to our connection, which no match rule filters.
        QDBusMessage broadcast = QDBusMessage::createSignal(signal.path, signal.interface, signal.member);
        broadcast.setArguments(signal.arguments);
        ASSERT_TRUE(impostor.send(broadcast));
        QDBusMessage direct = QDBusMessage::createTargetedSignal(target, signal.path, signal.interface, signal.member);
        direct.setArguments(signal.arguments);
        ASSERT_TRUE(impostor.send(direct));
    }
    // A round trip through the bus daemon: it has routed everything above before it answers.
    ASSERT_TRUE(impostor.interface()->isServiceRegistered(logindName).value());

    // A wake from the real logind arrives after the forgeries; by then they were turned away.
    Q_EMIT login.PrepareForSleep(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, 5000));
    // An accepted forgery would stand before the wake, for example "willSleep didWake". Comparing
    // the joined text shows in a failure exactly what was heard.
    EXPECT_EQ(heard.join(QLatin1Char(' ')).toStdString(), "didWake");
    EXPECT_FALSE(events->isScreenLocked());
    EXPECT_FALSE(events->areScreensAsleep());
}

TEST_F(SystemStateBusTest, WithoutServicesTheMachineIsUnlockedAndAwake)
{
    // The test only means something if no earlier test has left its fake logind on the bus.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(logindName).value());
    DBusSystemStateEvents withoutServices(QDBusConnection::sessionBus(), QDBusConnection::sessionBus());
    QSignalSpy locks(&withoutServices, &SystemStateEvents::screenLocked);
    QSignalSpy screens(&withoutServices, &SystemStateEvents::screensDidSleep);
    // Both startup reads have answered (with errors) once their watchers are gone.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return withoutServices.findChildren<QDBusPendingCallWatcher*>().isEmpty(); }, 5000));
    EXPECT_FALSE(withoutServices.isScreenLocked());
    EXPECT_FALSE(withoutServices.areScreensAsleep());
    EXPECT_EQ(locks.size() + screens.size(), 0);

    // Naming a connection that was never opened gives a disconnected one, so this covers a machine
    // without a bus.
    const QDBusConnection notConnected(QStringLiteral("not-connected"));
    DBusSystemStateEvents withoutBus(notConnected, notConnected);
    EXPECT_FALSE(withoutBus.isScreenLocked());
    EXPECT_FALSE(withoutBus.areScreensAsleep());
}

} // namespace

#include "DBusSystemStateEventsTest.moc"
