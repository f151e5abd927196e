#pragma once

#include "shared/ColorSchemeSource.h"

#include <QDBusConnection>

namespace stelvane {

class PortalSetting;

// The desktop's colour-scheme preference from the XDG desktop portal's settings
// ("org.freedesktop.appearance" "color-scheme": 0 none, 1 dark, 2 light). Without a bus or a
// portal it reports no preference.
class PortalColorSchemeSource : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit PortalColorSchemeSource(const QDBusConnection& bus, QObject* parent = nullptr);

    std::optional<ColorScheme> preferredScheme() const override { return m_scheme; }

private:
    PortalSetting* m_setting = nullptr;
    std::optional<ColorScheme> m_scheme;
};

} // namespace stelvane
