#include "app/services/NotificationDelegate.h"

namespace stelvane {

NotificationDelegate::NotificationDelegate(std::function<void(const QUuid&)> openSession)
    : m_openSession(std::move(openSession))
{
}

void NotificationDelegate::didReceiveResponse(const QVariantMap& userInfo) const
{
    const QVariant value = userInfo.value(sessionIdKey);
    if (value.typeId() != QMetaType::QString) {
        return;
    }
    const QString text = value.toString();
    const QUuid id = QUuid::fromString(text);
    // fromString answers the nil UUID for anything it cannot read.
    if (id.isNull() && text != QUuid().toString(QUuid::WithoutBraces)) {
        return;
    }
    if (m_openSession) {
        m_openSession(id);
    }
}

} // namespace stelvane
