#pragma once

#include <QImage>
#include <QRectF>
#include <QRgb>

#include <span>

namespace stelvane {

// A rounded bar in an image's device pixels, filled with a vertical gradient from `top` at its
// top edge to `foot` at its bottom edge (unpremultiplied colours).
struct RasterBar {
    QRectF rect;
    qreal radius = 0; // at most half the width and half the height
    QRgb top = 0;
    QRgb foot = 0;
};

// Draws `bars` into `layer` (premultiplied ARGB32, clear before the call) as antialiased
// rounded rectangles painted in their order would look. Thousands of narrow, overlapping bars
// take a fraction of what the painter needs: the bars are laid from the last to the first,
// each under what is already there, so a pixel that is already opaque costs one read. Bars
// whose rectangle is empty or not finite are left out; the rest are clipped to the layer.
void fillRasterBars(QImage& layer, std::span<const RasterBar> bars);

} // namespace stelvane
