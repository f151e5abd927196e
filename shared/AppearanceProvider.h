#pragma once

#include "shared/Color.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

#include <optional>

namespace stelvane {

class ColorSchemeSource;

// Decides the colour scheme the interface draws in: the application's chosen scheme when
// there is one; otherwise the desktop's scheme. The desktop's scheme is its stated preference,
// otherwise the lightness of the platform palette; what lives outside the app's windows (the
// tray icon) follows it whatever the app chose. Starts following the system. Dynamic colours
// resolve against the effective scheme when painted.
class AppearanceProvider : public QObject {
    Q_OBJECT
public:
    // `desktop` may be null (no desktop preference); it is not owned.
    AppearanceProvider(ColorSchemeSource* desktop, const QPalette& platformPalette, QObject* parent = nullptr);

    // Nothing follows the system.
    std::optional<ColorScheme> chosenScheme() const { return m_chosen; }
    void setChosenScheme(std::optional<ColorScheme> scheme);
    // The palette the platform theme gives, before the application replaces it.
    void setPlatformPalette(const QPalette& palette);

    ColorScheme effectiveScheme() const { return m_effective; }
    ColorScheme desktopScheme() const { return m_desktopScheme; }
    QColor resolve(const DynamicColor& color) const { return color.resolved(m_effective); }

Q_SIGNALS:
    void effectiveSchemeChanged(stelvane::ColorScheme scheme);
    void desktopSchemeChanged(stelvane::ColorScheme scheme);

private:
    void update();

    QPointer<ColorSchemeSource> m_desktop;
    QPalette m_platformPalette;
    std::optional<ColorScheme> m_chosen;
    ColorScheme m_effective = ColorScheme::light;
    ColorScheme m_desktopScheme = ColorScheme::light;
};

} // namespace stelvane
