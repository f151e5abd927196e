/*
 * Broadcasts the reload signal on the given bus. A successful send means the message was queued,
 * not that a listener received it; a failure is logged and not retried.
 */
#include "platform/widget_center/DBusWidgetCenter.h"

#include "app/foundation/Logging.h"

#include <QDBusMessage>

namespace stelvane {

DBusWidgetCenter::DBusWidgetCenter(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

void DBusWidgetCenter::reloadAllTimelines() const
{
    if (!m_bus.isConnected()) {
        return;
    }
    if (!m_bus.send(QDBusMessage::createSignal(path, interface, member))) {
        qCInfo(lcWidget) << "could not ask the widget to reload:" << m_bus.lastError().message();
    }
}

} // namespace stelvane
