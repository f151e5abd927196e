/*
 * Turns the user's mode into the provider's chosen scheme and decides whether the platform's
 * palette can stay. A mode change and a scheme change at the provider both end in installPalette,
 * which compares what is wanted with m_installed and so does nothing when run again in the same
 * state.
 */
#include "app/shell/AppearanceController.h"

#include "app/shell/PlatformApp.h"
#include "shared/AppearanceProvider.h"
#include "shared/SchemePalette.h"

namespace stelvane {

AppearanceController::AppearanceController(PlatformApp& app, AppearanceProvider& provider, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_provider(provider)
{
    connect(&m_provider, &AppearanceProvider::effectiveSchemeChanged, this, &AppearanceController::installPalette);
    installPalette();
}

void AppearanceController::apply(AppearanceMode mode)
{
    // Stays empty for the system mode, which leaves the choice to the provider.
    std::optional<ColorScheme> chosen;
    if (mode == AppearanceMode::light) {
        chosen = ColorScheme::light;
    } else if (mode == AppearanceMode::dark) {
        chosen = ColorScheme::dark;
    }
    if (m_provider.chosenScheme() == chosen) {
        return;
    }
    m_provider.setChosenScheme(chosen);
    // Choosing the scheme the system already gives changes no effective scheme, but the
    // platform palette then gives way to the chosen one.
    installPalette();
}

void AppearanceController::installPalette()
{
    const ColorScheme effective = m_provider.effectiveScheme();
    std::optional<ColorScheme> wanted = effective;
    // With no chosen scheme, a dark effective scheme over a light platform palette keeps `wanted`
    // at dark; over a dark one it is emptied, and setPalette gets nullopt.
    if (!m_provider.chosenScheme() && Color::schemeOf(m_app.platformPalette()) == effective) {
        wanted.reset();
    }
    if (wanted == m_installed) {
        return;
    }
    m_installed = wanted;
    m_app.setPalette(wanted ? std::optional(schemePalette(*wanted)) : std::nullopt);
}

} // namespace stelvane
