/*
 * Turns each value the portal setting delivers into an optional scheme, caches it and signals when
 * the cached scheme changes.
 */
#include "platform/appearance/PortalColorSchemeSource.h"

#include "app/foundation/Observable.h"
#include "platform/appearance/PortalSetting.h"

namespace stelvane {

namespace {

// Anything but the two stated preferences, or another type, is no preference.
std::optional<ColorScheme> schemeFromValue(const QVariant& value)
{
    // toUInt() would also convert a string "1" or a signed 1, so the exact type is checked first.
    if (value.metaType() != QMetaType::fromType<uint>()) {
        return std::nullopt;
    }
    switch (value.toUInt()) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return std::nullopt;
    }
}

} // namespace

PortalColorSchemeSource::PortalColorSchemeSource(const QDBusConnection& bus, QObject* parent)
    : ColorSchemeSource(parent)
    , m_setting(
          new PortalSetting(bus, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), this))
{
    // The setting's first read is asynchronous, so its reply cannot arrive before this connection
    // is made.
    connect(m_setting, &PortalSetting::valueChanged, this, [this] {
        if (assignIfChanged(m_scheme, schemeFromValue(m_setting->value()))) {
            Q_EMIT preferredSchemeChanged();
        }
    });
}

} // namespace stelvane
