#pragma once

#include "shared/ColorSchemeSource.h"

#include <QDBusConnection>

#include <memory>

namespace stelvane {

class PortalSettingsProxy;

// The desktop's colour-scheme preference from the XDG desktop portal's settings
// ("org.freedesktop.appearance" "color-scheme": 0 none, 1 dark, 2 light), read once at start
// and followed through SettingChanged. Only the owner of the portal's name is listened to.
// Without a bus or a portal it reports no preference.
class PortalColorSchemeSource : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit PortalColorSchemeSource(const QDBusConnection& bus, QObject* parent = nullptr);
    ~PortalColorSchemeSource() override;

    std::optional<ColorScheme> preferredScheme() const override { return m_scheme; }

private:
    void setScheme(std::optional<ColorScheme> scheme);

    std::unique_ptr<PortalSettingsProxy> m_portal;
    std::optional<ColorScheme> m_scheme;
    // A change seen before the first read's reply is newer than that reply.
    bool m_sawChange = false;
};

} // namespace stelvane
