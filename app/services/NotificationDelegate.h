#pragma once

#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <functional>

namespace stelvane {

// Receives clicks on the app's notifications. A click on a session summary opens that
// session; a click on any other notification does nothing.
class NotificationDelegate final {
public:
    static inline const QString sessionIdKey = QStringLiteral("stelvane.sessionID");

    explicit NotificationDelegate(std::function<void(const QUuid&)> openSession);

    // `userInfo` is what the clicked notification carried.
    void didReceiveResponse(const QVariantMap& userInfo) const;

private:
    std::function<void(const QUuid&)> m_openSession;
};

} // namespace stelvane
