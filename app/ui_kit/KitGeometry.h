#pragma once

#include <QPaintDevice>
#include <QPainter>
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

// Device pixels per point where `painter` draws. A widget drawn into an image through
// QWidget::render reports its screen's ratio, so the painter's own scale counts as well.
inline qreal painterPixelRatio(const QPainter& painter)
{
    const QTransform transform = painter.deviceTransform();
    const qreal scale = std::hypot(transform.m11(), transform.m12());
    const qreal device = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return std::max({device, std::isfinite(scale) ? scale : 1.0, 1.0});
}

} // namespace stelvane
