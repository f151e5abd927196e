#pragma once

#include "app/services/NotificationAuthorization.h"
#include "app/services/NotificationContent.h"

#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace stelvane {

// The desktop notification service as the notification manager needs it. Ids are the
// server's own; callbacks run on the main thread and never after the centre is gone.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // authorized while a notification server runs, unavailable otherwise.
    virtual void queryAuthorization(std::function<void(NotificationAuthorization)> done) = 0;
    // Tries to bring up a notification server; answers the reason when that failed.
    virtual void requestAuthorization(std::function<void(std::optional<QString> error)> done) = 0;
    // Shows the content, replacing the notification `replacesId` when it is not 0; answers
    // the new notification's id or the reason it could not be shown.
    virtual void notify(const NotificationContent& content, quint32 replacesId,
        std::function<void(std::expected<quint32, QString>)> done)
        = 0;
    virtual void close(quint32 id) = 0;
    // Opens the desktop's notification settings where a settings program exists.
    virtual void openSettings() = 0;
    // A settings program exists for this desktop.
    virtual bool canOpenSettings() const = 0;

Q_SIGNALS:
    // The user clicked notification `id`; sent only for clicks from the current server.
    void activated(quint32 id);
    // Notification `id` is gone from the server.
    void closed(quint32 id);
    // Another server took over: ids handed out before mean nothing now.
    void serverChanged();
};

} // namespace stelvane
