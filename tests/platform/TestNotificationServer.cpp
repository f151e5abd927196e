/*
 * Plays the desktop's notification service on a session bus. The constructor connects and claims
 * the object path and service name; calls from the bus then reach the slots, which record them in
 * public lists for a test to read, while emitActionInvoked sends a click the other way.
 */
#include "tests/platform/TestNotificationServer.h"

#include <QDBusMessage>

namespace stelvane::test {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

TestNotificationServer::TestNotificationServer(const QString& connectionName)
    : m_connectionName(connectionName)
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    // The object goes up before the name, so a client that sees the service appear finds the
    // object already there. The first step that fails skips the rest and leaves m_registered
    // false.
    m_registered = m_bus.isConnected() && m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots)
        && m_bus.registerService(service);
}

TestNotificationServer::~TestNotificationServer()
{
    m_bus.unregisterService(service);
    m_bus.unregisterObject(path);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void TestNotificationServer::emitActionInvoked(quint32 id, const QString& key)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, service, QStringLiteral("ActionInvoked"));
    signal << id << key;
    m_bus.send(signal);
}

QStringList TestNotificationServer::GetCapabilities() const
{
    return capabilities;
}

quint32 TestNotificationServer::Notify(const QString& appName, quint32 replacesId, const QString&,
    const QString& summary, const QString& body, const QStringList& actions, const QVariantMap& hints, qint32)
{
    // A replacement keeps its id, so replacesId 7 returns 7. Zero means a new notification and
    // takes the next number, counting from 1.
    const quint32 id = replacesId != 0 ? replacesId : m_nextId++;
    calls.append(Call{appName, replacesId, summary, body, actions, hints, id});
    return id;
}

void TestNotificationServer::CloseNotification(quint32 id)
{
    closedIds.append(id);
}

QString TestNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion) const
{
    vendor = QStringLiteral("tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("test-notification-server");
}

} // namespace stelvane::test
