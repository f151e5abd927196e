/*
 * Runs the notification manager and its freedesktop centre against a test notification server on
 * the session bus, each side on a connection of its own. Posts travel from the manager through the
 * centre to the server, which records them in calls; clicks come back as action signals and end in
 * the callbacks given to installDelegate. Bus traffic is asynchronous, so the tests that use a bus
 * wait, up to 5 s, before they look at a result.
 */
#include "app/foundation/Calendar.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/model/PostureSession.h"
#include "app/services/NotificationManager.h"
#include "platform/notifications/FreedesktopNotificationCenter.h"
#include "tests/platform/TestNotificationServer.h"
#include "tests/support/Environment.h"

#include <QDBusMessage>
#include <QTest>

#include <gtest/gtest.h>

using namespace stelvane;
using stelvane::test::TestNotificationServer;

namespace {

bool sessionBusAvailable()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected();
}

// The app's side: its own bus connection, a centre on it and the manager over that.
struct App {
    QString connectionName;
    QDBusConnection bus;
    VirtualScheduler scheduler;
    MemoryDefaults defaults;
    NotificationManager* manager = nullptr;
    std::unique_ptr<NotificationManager> owned;

    explicit App(const QString& name)
        : connectionName(name)
        , bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
        owned = std::make_unique<NotificationManager>(std::make_unique<FreedesktopNotificationCenter>(bus), scheduler,
            defaults,
            Calendar(QTimeZone("Europe/Berlin"), Qt::Monday, QLocale(QLocale::English, QLocale::UnitedStates)));
        manager = owned.get();
    }
    ~App()
    {
        // The manager and its centre go before the connection's name is dropped. Qt closes the
        // connection itself once no QDBusConnection copy is left, and the bus member is one until
        // this body has ended.
        owned.reset();
        QDBusConnection::disconnectFromBus(connectionName);
    }

    // Returns the status after one full round trip. A timeout fails the test without ending it,
    // and the caller then gets whatever status the manager holds.
    NotificationAuthorization refreshed()
    {
        bool done = false;
        manager->refreshAuthorization([&] { done = true; });
        // The bus answers in real time; the manager hands the answer on at the scheduler's turn.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                scheduler.runDue();
                return done;
            },
            5000));
        return manager->authorizationStatus();
    }
};

} // namespace

TEST(FreedesktopNotifications, ClickedSummaryOpensItsSessionOnlyWhenTheServerSendsTheClick)
{
    STELVANE_REQUIRE_SERVICE(sessionBusAvailable(), "a session bus");
    App app(QStringLiteral("notifications-app"));
    EXPECT_EQ(app.refreshed(), NotificationAuthorization::unavailable);

    TestNotificationServer server(QStringLiteral("notifications-server"));
    ASSERT_TRUE(server.isRegistered());
    // The earlier unavailable must not stick: the same manager has to find the server that came up
    // since.
    ASSERT_EQ(app.refreshed(), NotificationAuthorization::authorized);
    QList<QUuid> opened;
    int appOpened = 0;
    app.manager->installDelegate([&](const QUuid& id) { opened.append(id); }, [&] { ++appOpened; });

    const PostureSession session{.goodPostureDuration = 900, .poorPostureDuration = 100, .warningCount = 2};
    app.manager->postPostureReminder(0.5, 10);
    app.manager->postSessionSummary(session);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.calls.size() == 2; }, 5000));
    // The second call is the summary, as posts arrive in the order they were made. The reference
    // is used to the end of the test, so nothing may be posted after this: a further entry could
    // move the list's elements.
    const TestNotificationServer::Call& summary = server.calls[1];
    EXPECT_EQ(summary.appName, QStringLiteral("Stelvane"));
    EXPECT_EQ(summary.summary, QStringLiteral("Stelvane"));
    // 900 s good and 100 s poor make 1000 s, or 16 min 40 s, shown as 16m; 900 of 1000 is the 90%.
    EXPECT_TRUE(summary.body.startsWith(QStringLiteral("Excellent session · 16m\nPosture score 90%\n")));
    EXPECT_EQ(summary.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
    EXPECT_EQ(summary.hints.value(QStringLiteral("suppress-sound")), QVariant(true));

    // Another peer sends the click first. It pings the app afterwards: the bus keeps one
    // sender's messages in order, so the fake click has reached the app when the ping returns.
    TestNotificationServer rogue(QStringLiteral("notifications-rogue"));
    // The id is the real one, so the sender is all that tells this click from a true one.
    rogue.emitActionInvoked(summary.id);
    const QDBusMessage ping = rogue.bus().call(QDBusMessage::createMethodCall(app.bus.baseService(),
        QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    ASSERT_EQ(ping.type(), QDBusMessage::ReplyMessage) << ping.errorMessage().toStdString();
    // The ping proves arrival only. Handlers queued for this thread run here, so an accepted fake
    // click would show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(appOpened, 0);

    // The server offers the posture nudge's default action as a click too: it opens the app.
    EXPECT_EQ(server.calls[0].actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
    // The nudge is clicked first: once the summary's click has filled opened, this one has been
    // handled too, and appOpened needs no wait of its own.
    server.emitActionInvoked(server.calls[0].id);
    server.emitActionInvoked(summary.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QList<QUuid>{session.id});
    EXPECT_EQ(appOpened, 1);
}

// Asking for permission starts a server only where none runs: the bus refuses to start a name
// that has no service file, even while something owns it.
TEST(FreedesktopNotifications, PermissionStartsNoServerWhenOneRuns)
{
    STELVANE_REQUIRE_SERVICE(sessionBusAvailable(), "a session bus");
    const struct {
        const char* name;
        bool serverRuns;
    } rows[] = {{"a server runs", true}, {"no server and nothing to start", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Lives for one row: the second row needs the first row's server gone from the bus.
        std::optional<TestNotificationServer> server;
        if (row.serverRuns) {
            server.emplace(QStringLiteral("asking-server"));
            ASSERT_TRUE(server->isRegistered());
        }
        const QString connection = QStringLiteral("asking-app");
        {
            FreedesktopNotificationCenter center(
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection));
            // The outer optional tells whether an answer came, the inner one holds the error text.
            // A null error still fills the outer one, so success ends the wait as well.
            std::optional<std::optional<QString>> answer;
            center.requestAuthorization([&](std::optional<QString> error) { answer = error; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
            EXPECT_EQ(answer->has_value(), !row.serverRuns);
            if (*answer) {
                EXPECT_TRUE(answer->value().contains(QStringLiteral("ServiceUnknown")))
                    << answer->value().toStdString();
            }
        }
        QDBusConnection::disconnectFromBus(connection);
    }
}

TEST(FreedesktopNotifications, BodiesAreEscapedForMarkupServersAndReplaceTheirOwnNotification)
{
    STELVANE_REQUIRE_SERVICE(sessionBusAvailable(), "a session bus");
    TestNotificationServer server(QStringLiteral("markup-server"));
    ASSERT_TRUE(server.isRegistered());
    App app(QStringLiteral("markup-app"));
    ASSERT_EQ(app.refreshed(), NotificationAuthorization::authorized);

    app.manager->postUpdateInstallFailed(QStringLiteral("<b>9</b> & <a href='x'>"));
    app.manager->postHeadphonesDisconnected();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.calls.size() == 2; }, 5000));
    // The whole body is escaped, not just the version put into it: the ampersand in the button's
    // name changes too.
    EXPECT_EQ(server.calls[0].body,
        QStringLiteral("Stelvane &lt;b&gt;9&lt;/b&gt; &amp; &lt;a href='x'&gt; is ready\nIt couldn't install by "
                       "itself. Open Stelvane and choose Download &amp; Install."));
    EXPECT_EQ(
        server.calls[1].hints.value(QStringLiteral("sound-name")), QVariant(QStringLiteral("message-new-instant")));

    // A plain-text server gets the text as it is; the re-posted notice replaces the first.
    server.capabilities = QStringList{QStringLiteral("body")};
    // Nothing refreshes the status between the change and this post, so posting alone has to pick
    // up the new capabilities.
    app.manager->postUpdateInstallFailed(QStringLiteral("<b>9</b>"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.calls.size() == 3; }, 5000));
    EXPECT_TRUE(server.calls[2].body.startsWith(QStringLiteral("Stelvane <b>9</b> is ready\n")));
    // The version text differs and another notice came in between, yet the post names the first
    // notification as the one to replace.
    EXPECT_EQ(server.calls[2].replacesId, server.calls[0].id);
}

TEST(FreedesktopNotifications, WithoutABusEverythingIsUnavailable)
{
    // A name never passed to connectToBus gives a connection that is not connected, so this test
    // needs no session bus.
    FreedesktopNotificationCenter center(QDBusConnection(QStringLiteral("never-connected")));
    std::optional<NotificationAuthorization> status;
    std::optional<std::expected<quint32, QString>> posted;
    center.queryAuthorization([&](NotificationAuthorization answer) { status = answer; });
    center.notify(NotificationContent{}, 0, [&](std::expected<quint32, QString> answer) { posted = answer; });
    // There is no wait: without a bus both callbacks have to run before the calls that took them
    // return.
    EXPECT_EQ(status, NotificationAuthorization::unavailable);
    ASSERT_TRUE(posted);
    EXPECT_FALSE(posted->has_value());
}
