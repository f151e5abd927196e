/*
 * Maps each value the portal setting delivers to on or off and passes it straight to the target,
 * keeping no copy.
 */
#include "platform/appearance/PortalReduceMotion.h"

#include "platform/appearance/PortalSetting.h"
#include "shared/ReduceMotion.h"

namespace stelvane {

PortalReduceMotion::PortalReduceMotion(const QDBusConnection& bus, ReduceMotion& target, QObject* parent)
    : QObject(parent)
    , m_setting(
          new PortalSetting(bus, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("reduced-motion"), this))
{
    // `target` is the context object, so Qt drops this connection when either it or the setting is
    // destroyed.
    connect(m_setting, &PortalSetting::valueChanged, &target, [this, &target] {
        const QVariant& value = m_setting->value();
        target.setOn(value.metaType() == QMetaType::fromType<uint>() && value.toUInt() == 1);
    });
}

} // namespace stelvane
