#pragma once

#include "app/services/NotificationCenter.h"
#include "platform/notifications/NotificationSettingsCommand.h"
#include "platform/programs/ProgramStarter.h"

#include <QDBusConnection>
#include <QStringList>

#include <optional>

class QDBusMessage;
class QDBusPendingCall;

namespace stelvane {

// Notifications through the desktop's org.freedesktop.Notifications server on the session
// bus. Signals count only when they come from the unique name that owns the server's name at
// that moment, so no other peer can fake a click. Bodies are escaped for servers that read
// markup. Without a connected bus everything answers unavailable.
class FreedesktopNotificationCenter final : public NotificationCenter {
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

    // `currentDesktops` picks the settings program (XDG_CURRENT_DESKTOP, split at colons), which
    // `programs` finds and starts.
    explicit FreedesktopNotificationCenter(
        QDBusConnection bus, QStringList currentDesktops = {}, ProgramStarter programs = {}, QObject* parent = nullptr);

    void queryAuthorization(std::function<void(NotificationAuthorization)> done) override;
    void requestAuthorization(std::function<void(std::optional<QString> error)> done) override;
    void notify(const NotificationContent& content, quint32 replacesId,
        std::function<void(std::expected<quint32, QString>)> done) override;
    void close(quint32 id) override;
    void openSettings() override;
    bool canOpenSettings() const override;

private Q_SLOTS:
    void actionInvoked(quint32 id, const QString& actionKey, const QDBusMessage& message);
    void notificationClosed(quint32 id, quint32 reason, const QDBusMessage& message);

private:
    void setOwner(const QString& owner);
    bool fromServer(const QDBusMessage& message) const;
    void whenAnswered(const QDBusPendingCall& call, std::function<void(const QDBusMessage& reply)> answered);
    QDBusMessage serverCall(const QString& method) const;
    std::optional<ProgramCommand> settingsCommand() const;

    QDBusConnection m_bus;
    QStringList m_currentDesktops;
    ProgramStarter m_programs;
    // The unique name that owns serviceName; empty while no server runs.
    QString m_owner;
};

} // namespace stelvane
