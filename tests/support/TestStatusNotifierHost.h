#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QObject>
#include <QVariantMap>

#include <optional>

namespace stelvane::test {

// One entry of a dbusmenu layout.
struct TrayMenuEntry {
    int id = 0;
    QString label;
};

// The ToolTip property of a tray item: icon name, images, title and text.
struct TrayToolTip {
    QString iconName;
    QList<QImage> images;
    QString title;
    QString text;
};

// Plays a tray host on a connection of its own. Every call is asynchronous and is waited for
// while the calling thread's events run, so an item served by the same thread (the app under
// test) can answer; a blocking call would deadlock. Relays the item's NewIcon and NewToolTip.
class TestStatusNotifierHost final : public QObject {
    Q_OBJECT
public:
    static constexpr int answerLimitMs = 30'000;

    explicit TestStatusNotifierHost(const QString& connectionName);
    ~TestStatusNotifierHost() override;

    QDBusConnection& bus() { return m_bus; }

    // The answer to `call`; an error message when none came within the limit.
    QDBusMessage ask(const QDBusMessage& call);
    // The item's properties at /StatusNotifierItem of `service`; none when it did not answer.
    std::optional<QVariantMap> itemProperties(const QString& service);
    // Relays NewIcon and NewToolTip of the item at `service`.
    bool follow(const QString& service);
    // Calls Activate(x, y) on the item.
    QDBusMessage activate(const QString& service, int x, int y);
    // The labelled entries of the item's menu at `menuPath`, depth first.
    QList<TrayMenuEntry> menuEntries(const QString& service, const QString& menuPath);
    // Clicks the menu entry `id`.
    QDBusMessage click(const QString& service, const QString& menuPath, int id);
    // The process id behind a bus name.
    std::optional<uint> processOf(const QString& service);

Q_SIGNALS:
    void newIcon();
    void newToolTip();

private:
    QString m_connectionName;
    QDBusConnection m_bus;
};

// The images of an a(iiay) value: ARGB32 pixels in network byte order.
QList<QImage> trayImages(const QVariant& value);
// A ToolTip value (s, a(iiay), s, s).
std::optional<TrayToolTip> trayToolTip(const QVariant& value);

} // namespace stelvane::test
