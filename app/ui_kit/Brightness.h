#pragma once

#include <QImage>

namespace stelvane {

// `image` with `amount` (−1...1) added to each colour channel of every pixel, clamped; alpha
// stays. Premultiplied pixels get the amount scaled by their alpha, so edges brighten as their
// colour does. The result is premultiplied ARGB at the image's pixel ratio.
QImage brightened(const QImage& image, qreal amount);

} // namespace stelvane
