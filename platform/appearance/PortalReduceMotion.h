#pragma once

#include <QDBusConnection>
#include <QObject>

namespace stelvane {

class PortalSetting;
class ReduceMotion;

// Drives the reduce-motion switch from the XDG desktop portal's settings
// ("org.freedesktop.appearance" "reduced-motion": uint32 1 reduces, anything else does not),
// following its changes. Without a bus or a portal the switch is left as it is (off).
class PortalReduceMotion : public QObject {
    Q_OBJECT
public:
    // `target` is not owned and must outlive this object.
    PortalReduceMotion(const QDBusConnection& bus, ReduceMotion& target, QObject* parent = nullptr);

private:
    PortalSetting* m_setting = nullptr;
};

} // namespace stelvane
