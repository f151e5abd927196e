#pragma once

#include <QString>
#include <QVariantMap>

namespace stelvane {

// What one notification shows and carries. The thread identifier groups notifications of one
// kind; user info travels with the notification and comes back when it is clicked.
struct NotificationContent {
    QString title{};
    QString subtitle{};
    QString body{};
    QString threadIdentifier{};
    bool sound = false;
    QVariantMap userInfo{};
    // A click opens the app; a notification that only tells something offers no action.
    bool clickable = true;

    friend bool operator==(const NotificationContent&, const NotificationContent&) = default;
};

// A notification under its identifier; a new request with the identifier of a shown one
// replaces it.
struct NotificationRequest {
    QString identifier;
    NotificationContent content;

    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

} // namespace stelvane
