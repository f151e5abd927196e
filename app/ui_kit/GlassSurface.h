#pragma once

#include "shared/Color.h"

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

namespace stelvane {

// The backdrop under every card. The desktop offers no glass effect, so this is the fallback
// surface: a faint tint layer, a slightly translucent material, the content, and a hairline
// border on top. The shape is a rounded rectangle.
struct GlassSurfaceLook {
    std::optional<QColor> tintLayer; // the tint at 0.12; absent without a tint
    QColor material; // the material background at materialOpacity
    QColor border; // the primary label at 0.08, one point wide, inside the edge

    friend bool operator==(const GlassSurfaceLook&, const GlassSurfaceLook&) = default;
};

inline constexpr qreal glassTintOpacity = 0.12;
inline constexpr qreal glassMaterialOpacity = 0.82;
inline constexpr qreal glassBorderOpacity = 0.08;

GlassSurfaceLook glassSurfaceLook(std::optional<DynamicColor> tint, ColorScheme scheme);

// The layers behind the content: the tint, then the material.
void paintGlassBackground(QPainter& painter, const QRectF& rect, qreal cornerRadius, const GlassSurfaceLook& look);
// The border on top of the content.
void paintGlassBorder(QPainter& painter, const QRectF& rect, qreal cornerRadius, const GlassSurfaceLook& look);

} // namespace stelvane
