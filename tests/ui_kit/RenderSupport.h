#pragma once

#include "shared/SchemePalette.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>

namespace stelvane::test {

// Paints `widget` through its paint(QPainter*, const QRect&) into a transparent image of its
// size, in the palette of `scheme`.
template <class Widget>
QImage renderOnClear(Widget& widget, ColorScheme scheme)
{
    widget.setPalette(schemePalette(scheme));
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget.paint(&painter, widget.rect());
    painter.end();
    return image;
}

// How many pixels of `image` match `predicate`.
inline int countPixels(const QImage& image, const std::function<bool(QRgb)>& predicate, const QRect& area = {})
{
    const QRect region = area.isNull() ? image.rect() : area & image.rect();
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            count += predicate(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

inline std::function<bool(QRgb)> opaque(const QColor& color)
{
    return [rgb = color.rgb()](QRgb pixel) { return pixel == rgb; };
}

} // namespace stelvane::test
