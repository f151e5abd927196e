#pragma once

#include <QSize>
#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace stelvane {

// Whole pixels covering a laid-out length; lengths that are not finite or below zero count as
// zero, and none exceeds what a widget may be.
inline int coveringPixels(qreal length)
{
    const qreal whole = std::ceil(length);
    return std::isfinite(whole) ? static_cast<int>(std::clamp(whole, 0.0, 16'777'215.0)) : 0;
}

inline QSize coveringSize(const QSizeF& size)
{
    return QSize(coveringPixels(size.width()), coveringPixels(size.height()));
}

} // namespace stelvane
