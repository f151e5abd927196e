#include "app/ui_kit/BarRaster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace stelvane {

namespace {

// Rows at the rounded ends are measured in this many slices; a straight row needs none.
constexpr int endSlices = 8;

// Each channel of a premultiplied pixel times a / 255, rounded.
quint32 byteMultiply(quint32 pixel, quint32 a)
{
    quint32 redBlue = (pixel & 0xff00ff) * a;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 alphaGreen = ((pixel >> 8) & 0xff00ff) * a;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return alphaGreen | redBlue;
}

// (x * (256 - t) + y * t) / 256 for each channel, t in 0...256.
quint32 interpolate(quint32 x, quint32 y, quint32 t)
{
    const quint32 s = 256 - t;
    quint32 redBlue = ((x & 0xff00ff) * s + (y & 0xff00ff) * t) >> 8;
    quint32 alphaGreen = ((x >> 8) & 0xff00ff) * s + ((y >> 8) & 0xff00ff) * t;
    return (alphaGreen & 0xff00ff00) | (redBlue & 0xff00ff);
}

qreal overlap(qreal low, qreal high, qreal pixel)
{
    return std::max<qreal>(std::min(high, pixel + 1) - std::max(low, pixel), 0);
}

// Lays `colour` at coverage `coverage` (0...255) under the pixel.
void layUnder(quint32& pixel, quint32 colour, quint32 coverage)
{
    const quint32 room = 255 - (pixel >> 24);
    if (room == 0 || coverage == 0) {
        return;
    }
    pixel += byteMultiply(colour, (coverage * room + 127) / 255);
}

// value × scale, clamped to 0...most, rounded to a whole number: through 1/256ths, so that
// the hot loops make no library call.
quint32 rounded(qreal value, qreal scale, qreal most)
{
    const auto fixed = static_cast<quint32>(std::clamp<qreal>(value * scale, 0, most) * 256);
    return (fixed + 128) >> 8;
}

int pixelIndex(qreal edge, int limit)
{
    return static_cast<int>(std::clamp<qreal>(edge, 0, limit));
}

} // namespace

void fillRasterBars(QImage& layer, std::span<const RasterBar> bars)
{
    if (layer.format() != QImage::Format_ARGB32_Premultiplied || layer.isNull()) {
        return;
    }
    const int width = layer.width();
    const int height = layer.height();
    uchar* const bits = layer.bits();
    const qsizetype stride = layer.bytesPerLine();
    std::vector<quint32> straight;
    std::vector<qreal> ends;
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
        const qreal x0 = bar->rect.left();
        const qreal x1 = bar->rect.right();
        const qreal y0 = bar->rect.top();
        const qreal y1 = bar->rect.bottom();
        if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) || !(x1 > x0)
            || !(y1 > y0)) {
            continue;
        }
        const int firstColumn = pixelIndex(std::floor(x0), width);
        const int lastColumn = pixelIndex(std::ceil(x1), width);
        const int firstRow = pixelIndex(std::floor(y0), height);
        const int lastRow = pixelIndex(std::ceil(y1), height);
        if (firstColumn >= lastColumn || firstRow >= lastRow) {
            continue;
        }
        const qreal radius
            = std::isfinite(bar->radius) ? std::clamp<qreal>(bar->radius, 0, std::min(x1 - x0, y1 - y0) / 2) : 0;
        const auto columns = static_cast<std::size_t>(lastColumn - firstColumn);
        straight.resize(columns);
        ends.resize(columns);
        for (std::size_t i = 0; i < columns; ++i) {
            straight[i] = rounded(overlap(x0, x1, firstColumn + static_cast<int>(i)), 255, 255);
        }
        const quint32 top = qPremultiply(bar->top);
        const quint32 foot = qPremultiply(bar->foot);
        const qreal gradientScale = 256 / (y1 - y0);
        const qreal bodyTop = y0 + radius;
        const qreal bodyBottom = y1 - radius;
        for (int row = firstRow; row < lastRow; ++row) {
            // The colour at the row's centre, as a gradient over the bar's rectangle samples it.
            const quint32 t = rounded(row + 0.5 - y0, gradientScale, 256);
            const quint32 colour = interpolate(top, foot, t);
            auto* line = reinterpret_cast<quint32*>(bits + row * stride) + firstColumn;
            if (row >= bodyTop && row + 1 <= bodyBottom) {
                for (std::size_t i = 0; i < columns; ++i) {
                    layUnder(line[i], colour, straight[i]);
                }
                continue;
            }
            // A row at a rounded end (or a partly covered one): the bar's width in each slice,
            // narrowed by the corner's circle, summed per column.
            std::ranges::fill(ends, 0);
            for (int slice = 0; slice < endSlices; ++slice) {
                const qreal low = std::max<qreal>(row + static_cast<qreal>(slice) / endSlices, y0);
                const qreal high = std::min<qreal>(row + static_cast<qreal>(slice + 1) / endSlices, y1);
                if (!(high > low)) {
                    continue;
                }
                const qreal y = (low + high) / 2;
                const qreal beyond = y < bodyTop ? bodyTop - y : (y > bodyBottom ? y - bodyBottom : 0);
                const qreal inset = radius - std::sqrt(std::max<qreal>(radius * radius - beyond * beyond, 0));
                for (std::size_t i = 0; i < columns; ++i) {
                    ends[i] += overlap(x0 + inset, x1 - inset, firstColumn + static_cast<int>(i)) * (high - low);
                }
            }
            for (std::size_t i = 0; i < columns; ++i) {
                layUnder(line[i], colour, rounded(ends[i], 255, 255));
            }
        }
    }
}

} // namespace stelvane
