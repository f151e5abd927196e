#pragma once

#include "tools/gallery/Gallery.h"

#include <QPainter>
#include <QRect>
#include <QWidget>

namespace stelvane::gallery {

// A caption in the footnote style and the secondary label colour.
void caption(QPainter& painter, const GalleryScene& scene, const QRectF& rect, const QString& text,
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// Draws a widget with its children into `rect`, in the scene's palette, once its pending
// events are handled and its animations have ended.
void drawWidget(QPainter& painter, const GalleryScene& scene, QWidget& widget, const QRect& rect);

} // namespace stelvane::gallery
