#pragma once

#include <QDBusConnection>
#include <QString>

namespace stelvane {

// Tells the widget program that the shared snapshot changed: one signal on the session bus
// (path /global/orrowin/stelvane/mac/Widget, interface global.orrowin.stelvane.mac.Widget,
// member ReloadTimelines, no arguments). stelvane-widget listens (DBusWidgetReloadListener) and
// re-reads the snapshot; when it is not running nobody hears it. Without a bus it does nothing.
class DBusWidgetCenter {
public:
    static inline const QString path = QStringLiteral("/global/orrowin/stelvane/mac/Widget");
    static inline const QString interface = QStringLiteral("global.orrowin.stelvane.mac.Widget");
    static inline const QString member = QStringLiteral("ReloadTimelines");

    explicit DBusWidgetCenter(QDBusConnection bus);

    void reloadAllTimelines() const;

private:
    QDBusConnection m_bus;
};

} // namespace stelvane
