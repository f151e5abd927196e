/*
 * Shifts the colour channels of a premultiplied copy of an image, leaving the source as it was.
 */
#include "app/ui_kit/Brightness.h"

#include <algorithm>
#include <cmath>

namespace stelvane {

QImage brightened(const QImage& image, qreal amount)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(image.devicePixelRatio());
    // A NaN or infinite amount counts as no change.
    if (!std::isfinite(amount) || amount == 0) {
        return result;
    }
    const qreal shift = std::clamp<qreal>(amount, -1, 1);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            const auto channel = [alpha, shift](int value) {
                // A premultiplied channel may not exceed its alpha, hence the upper bound: at
                // alpha 128 and shift 0.5, 100 becomes 164 and is held at 128.
                return std::clamp(static_cast<int>(std::lround(value + shift * alpha)), 0, alpha);
            };
            line[x] = qRgba(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)), alpha);
        }
    }
    return result;
}

} // namespace stelvane
