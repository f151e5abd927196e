#pragma once

#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <functional>

namespace stelvane {

// Receives clicks on the app's notifications. A click on a session summary opens that
// session; a click on any other notification opens the app. The desktop offers every
// notification's default action as a click, so a nudge that did nothing would feel broken.
class NotificationDelegate final {
public:
    static inline const QString sessionIdKey = QStringLiteral("stelvane.sessionID");

    NotificationDelegate(std::function<void(const QUuid&)> openSession, std::function<void()> openApp);

    // `userInfo` is what the clicked notification carried.
    void didReceiveResponse(const QVariantMap& userInfo) const;

private:
    std::function<void(const QUuid&)> m_openSession;
    std::function<void()> m_openApp;
};

} // namespace stelvane
