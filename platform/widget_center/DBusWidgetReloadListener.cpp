/*
 * Turns the bus's reload signal into reloadRequested(). The subscription is attempted once, in the
 * constructor, and m_listening records whether it succeeded; after a failure the object stays
 * usable but silent.
 */
#include "platform/widget_center/DBusWidgetReloadListener.h"

#include "app/foundation/Logging.h"
#include "platform/widget_center/DBusWidgetCenter.h"

#include <QDBusError>

namespace stelvane {

DBusWidgetReloadListener::DBusWidgetReloadListener(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        qCInfo(lcWidget) << "No session bus: the widget follows its own timers only";
        return;
    }
    // An empty service matches every sender; the signal carries no arguments to check.
    m_listening = m_bus.connect(QString(), DBusWidgetCenter::path, DBusWidgetCenter::interface,
        DBusWidgetCenter::member, this, SLOT(onReloadTimelines()));
    if (!m_listening) {
        qCWarning(lcWidget) << "Cannot listen for widget reloads:" << m_bus.lastError().message();
    }
}

DBusWidgetReloadListener::~DBusWidgetReloadListener()
{
    // The match is removed with the same arguments that made it, and just when it was made.
    if (m_listening) {
        m_bus.disconnect(QString(), DBusWidgetCenter::path, DBusWidgetCenter::interface, DBusWidgetCenter::member, this,
            SLOT(onReloadTimelines()));
    }
}

// Connected by name through SLOT(), so renaming it breaks the subscription at run time, not at
// compile time.
void DBusWidgetReloadListener::onReloadTimelines()
{
    Q_EMIT reloadRequested();
}

} // namespace stelvane
