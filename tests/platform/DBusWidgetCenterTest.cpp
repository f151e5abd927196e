#include "platform/widget_center/DBusWidgetCenter.h"
#include "tests/support/Environment.h"

#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

// The widget's side: the reload signal from any sender, heard on its own connection.
class WidgetReloadProxy : public QDBusAbstractInterface {
    Q_OBJECT
public:
    explicit WidgetReloadProxy(const QDBusConnection& bus)
        : QDBusAbstractInterface(
              QString(), DBusWidgetCenter::path, DBusWidgetCenter::interface.toLatin1().constData(), bus, nullptr)
    {
    }

Q_SIGNALS:
    void ReloadTimelines();
};

TEST(DBusWidgetCenterTest, SignalsEveryReloadOnTheBus)
{
    STELVANE_REQUIRE_SERVICE(QDBusConnection::sessionBus().isConnected(), "the session bus");
    QDBusConnection widget = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("widget"));
    WidgetReloadProxy proxy(widget);
    int heard = 0;
    QObject::connect(&proxy, &WidgetReloadProxy::ReloadTimelines, &proxy, [&heard] { ++heard; });
    // A round trip, so the bus has our match rule before anything is sent.
    ASSERT_TRUE(widget.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());

    const DBusWidgetCenter center(QDBusConnection::sessionBus());
    center.reloadAllTimelines();
    center.reloadAllTimelines();
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard == 2; }, 5000));
    QDBusConnection::disconnectFromBus(QStringLiteral("widget"));

    // Nobody listening, or no bus at all: nothing happens.
    center.reloadAllTimelines();
    DBusWidgetCenter(QDBusConnection(QStringLiteral("not-connected"))).reloadAllTimelines();
}

} // namespace

#include "DBusWidgetCenterTest.moc"
