#include "app/services/NotificationDelegate.h"

#include <optional>

namespace stelvane {

namespace {

// The session a notification names: a string that reads as a UUID under the session key.
std::optional<QUuid> namedSession(const QVariantMap& userInfo)
{
    const QVariant value = userInfo.value(NotificationDelegate::sessionIdKey);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QString text = value.toString();
    const QUuid id = QUuid::fromString(text);
    // fromString answers the nil UUID for anything it cannot read.
    if (id.isNull() && text != QUuid().toString(QUuid::WithoutBraces)) {
        return std::nullopt;
    }
    return id;
}

} // namespace

NotificationDelegate::NotificationDelegate(std::function<void(const QUuid&)> openSession, std::function<void()> openApp)
    : m_openSession(std::move(openSession))
    , m_openApp(std::move(openApp))
{
}

void NotificationDelegate::didReceiveResponse(const QVariantMap& userInfo) const
{
    if (const std::optional<QUuid> session = namedSession(userInfo)) {
        if (m_openSession) {
            m_openSession(*session);
        }
    } else if (m_openApp) {
        m_openApp();
    }
}

} // namespace stelvane
