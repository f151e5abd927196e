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
    std::optional<ColorScheme> scheme = m_chosen;
    if (!scheme && m_desktop) {
        scheme = m_desktop->preferredScheme();
    }
    const ColorScheme effective = scheme.value_or(Color::schemeOf(m_platformPalette));
    if (assignIfChanged(m_effective, effective)) {
        Q_EMIT effectiveSchemeChanged(effective);
    }
}

} // namespace stelvane
