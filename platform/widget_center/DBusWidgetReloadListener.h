#pragma once

#include <QDBusConnection>
#include <QObject>

namespace stelvane {

// The widget's side of DBusWidgetCenter: hears ReloadTimelines on the session bus from any
// sender (all it causes is a re-read of the shared snapshot). Without a bus it hears nothing.
class DBusWidgetReloadListener : public QObject {
    Q_OBJECT
public:
    explicit DBusWidgetReloadListener(QDBusConnection bus, QObject* parent = nullptr);
    ~DBusWidgetReloadListener() override;

    bool isListening() const { return m_listening; }

Q_SIGNALS:
    void reloadRequested();

private Q_SLOTS:
    void onReloadTimelines();

private:
    QDBusConnection m_bus;
    bool m_listening = false;
};

} // namespace stelvane
