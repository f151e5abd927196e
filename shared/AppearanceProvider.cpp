/*
 * Works out which scheme the interface and the desktop are in, and announces changes to either.
 * The constructor, both setters and the desktop source's signal all end in update(), which
 * recomputes everything from the stored inputs. A setter therefore has to store its value before
 * calling it.
 */
#include "shared/AppearanceProvider.h"

#include "app/foundation/Observable.h"
#include "shared/ColorSchemeSource.h"

namespace stelvane {

AppearanceProvider::AppearanceProvider(ColorSchemeSource* desktop, const QPalette& platformPalette, QObject* parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_platformPalette(platformPalette)
{
    if (m_desktop) {
        connect(m_desktop, &ColorSchemeSource::preferredSchemeChanged, this, &AppearanceProvider::update);
    }
    update();
}

void AppearanceProvider::setChosenScheme(std::optional<ColorScheme> scheme)
{
    m_chosen = scheme;
    update();
}

void AppearanceProvider::setPlatformPalette(const QPalette& palette)
{
    m_platformPalette = palette;
    update();
}

void AppearanceProvider::update()
{
    const std::optional<ColorScheme> preferred = m_desktop ? m_desktop->preferredScheme() : std::nullopt;
    const ColorScheme desktop = preferred.value_or(Color::schemeOf(m_platformPalette));
    const ColorScheme effective = m_chosen.value_or(desktop);
    // Both members are assigned before the first signal goes out, so a slot that reads either
    // getter sees the new pair.
    const bool desktopChanged = assignIfChanged(m_desktopScheme, desktop);
    if (assignIfChanged(m_effective, effective)) {
        Q_EMIT effectiveSchemeChanged(effective);
    }
    if (desktopChanged) {
        Q_EMIT desktopSchemeChanged(desktop);
    }
}

} // namespace stelvane
