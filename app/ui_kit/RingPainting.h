#pragma once

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace stelvane {

// The outline a ring is stroked along: a circle of `diameter` centred in `frame`. Half of the
// stroke lies outside it.
QRectF ringCircle(const QRectF& frame, qreal diameter);

// The part of the circle from 12 o'clock clockwise to `fraction` (clamped to 0...1); empty at 0
// or for a fraction that is not a number.
QPainterPath ringArc(const QRectF& circle, qreal fraction);

// A gradient around `centre` that runs clockwise from 12 o'clock, `from` at the top turning
// into `to` by the full turn. Qt's conical gradient runs the other way from 3 o'clock, so its
// stops are mirrored.
QBrush clockwiseGradient(QPointF centre, const QColor& from, const QColor& to);

// Strokes the full circle with flat ends, then the arc with round ends.
void paintRing(
    QPainter& painter, const QRectF& circle, qreal lineWidth, const QColor& track, const QBrush& arc, qreal fraction);

} // namespace stelvane
