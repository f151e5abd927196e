/*
 * Chooses a card's surface colours for a scheme and paints them in two passes around the card's
 * content. Both passes take the same look, rectangle and radius, so fill and border line up, and
 * both restore the painter's state.
 */
#include "app/ui_kit/GlassSurface.h"

#include <QPainter>
#include <QPainterPath>

namespace stelvane {

GlassSurfaceLook glassSurfaceLook(std::optional<DynamicColor> tint, ColorScheme scheme)
{
    GlassSurfaceLook look{
        .tintLayer = std::nullopt,
        .material = Color::withOpacity(Color::materialBackground.resolved(scheme), glassMaterialOpacity),
        .border = Color::withOpacity(Color::primaryLabel.resolved(scheme), glassBorderOpacity),
    };
    if (tint) {
        look.tintLayer = Color::withOpacity(tint->resolved(scheme), glassTintOpacity);
    }
    return look;
}

void paintGlassBackground(QPainter& painter, const QRectF& rect, qreal cornerRadius, const GlassSurfaceLook& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    if (look.tintLayer) {
        painter.fillPath(shape, *look.tintLayer);
    }
    // Painted over the tint, the material at 0.82 lets 0.18 of that layer show through.
    painter.fillPath(shape, look.material);
    painter.restore();
}

void paintGlassBorder(QPainter& painter, const QRectF& rect, qreal cornerRadius, const GlassSurfaceLook& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look.border, 1));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the line, so the stroke lies inside the shape.
    const QRectF inside = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius shrinks with the inset: a radius of 12 is stroked at 11.5, so the line's outer
    // edge follows the fill's corner.
    painter.drawRoundedRect(inside, cornerRadius - 0.5, cornerRadius - 0.5);
    painter.restore();
}

} // namespace stelvane
