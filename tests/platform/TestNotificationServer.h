#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace stelvane::test {

// A notification server for the private session bus: it records every Notify call and can
// send the signals a real server sends when the user clicks or closes a notification.
class TestNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        quint32 replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        quint32 id = 0;
    };

    // Connects under its own bus name and takes org.freedesktop.Notifications.
    explicit TestNotificationServer(const QString& connectionName);
    ~TestNotificationServer() override;

    bool isRegistered() const { return m_registered; }
    QDBusConnection& bus() { return m_bus; }
    void emitActionInvoked(quint32 id, const QString& key = QStringLiteral("default"));

    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions")};
    QList<Call> calls;
    QList<quint32> closedIds;

public Q_SLOTS:
    QStringList GetCapabilities() const;
    quint32 Notify(const QString& appName, quint32 replacesId, const QString& appIcon, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap& hints, qint32 expireTimeout);
    void CloseNotification(quint32 id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) const;

private:
    QString m_connectionName;
    QDBusConnection m_bus;
    bool m_registered = false;
    quint32 m_nextId = 1;
};

} // namespace stelvane::test
