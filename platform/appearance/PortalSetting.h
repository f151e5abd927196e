#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

#include <memory>

namespace stelvane {

class PortalSettingsProxy;

// One key of the XDG desktop portal's settings, read once at start and followed through
// SettingChanged. Only the owner of the portal's name is listened to. Without a bus or a
// portal the value stays invalid; that is logged once for all keys, at info, and again only
// after the portal has answered in between. A key the portal lacks is logged at debug.
class PortalSetting : public QObject {
    Q_OBJECT
public:
    PortalSetting(const QDBusConnection& bus, QString settingNamespace, QString key, QObject* parent = nullptr);
    ~PortalSetting() override;

    // The latest value with the portal's variant wrapping removed; invalid until one arrives.
    const QVariant& value() const { return m_value; }

Q_SIGNALS:
    // A value arrived, from the first read or a change; it may equal the previous one.
    void valueChanged();

private:
    void take(const QVariant& value);

    QString m_namespace;
    QString m_key;
    std::unique_ptr<PortalSettingsProxy> m_portal;
    QVariant m_value;
    // A change seen before the first read's reply is newer than that reply.
    bool m_sawChange = false;
};

} // namespace stelvane
