/*
 * Finds a text colour readable on translucent fills whichever kit surface lies beneath. The fills
 * are composited onto each surface first, and the ink is then tested against all the resulting
 * colours together.
 */
#include "app/ui_kit/LegibleInk.h"

#include "app/ui_kit/GlassSurface.h"
#include "shared/Contrast.h"

namespace stelvane {

std::array<QColor, 3> kitSurfaces(ColorScheme scheme)
{
    // The glass is composited over this colour too.
    const QColor window = Color::windowBackground.resolved(scheme);
    return {window, Contrast::composited(glassSurfaceLook(std::nullopt, scheme).material, window),
        Color::materialBackground.resolved(scheme)};
}

QColor legibleInk(const QColor& ink, std::initializer_list<QColor> fills, ColorScheme scheme)
{
    std::array<QColor, 3> backgrounds = kitSurfaces(scheme);
    for (QColor& background : backgrounds) {
        for (const QColor& fill : fills) {
            background = Contrast::composited(fill, background);
        }
    }
    return Contrast::legibleOn(ink, backgrounds);
}

} // namespace stelvane
