/*
 * Builds and strokes a progress ring: ringArc turns a fraction into a path, and paintRing draws it
 * over the full track circle.
 */
#include "app/ui_kit/RingPainting.h"

#include <QConicalGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace stelvane {

QRectF ringCircle(const QRectF& frame, qreal diameter)
{
    return QRectF(frame.center().x() - diameter / 2, frame.center().y() - diameter / 2, diameter, diameter);
}

QPainterPath ringArc(const QRectF& circle, qreal fraction)
{
    QPainterPath path;
    // Written as a negated comparison so that NaN, which fails every comparison, also gives the
    // empty path.
    if (!(fraction > 0)) {
        return path;
    }
    // Qt's angles run counter-clockwise from 3 o'clock: start at 90 and sweep negative.
    const qreal sweep = -360 * std::min<qreal>(fraction, 1);
    path.arcMoveTo(circle, 90);
    // A fraction of 0.25 sweeps -90 degrees and ends at 3 o'clock.
    path.arcTo(circle, 90, sweep);
    return path;
}

QBrush clockwiseGradient(QPointF centre, const QColor& from, const QColor& to)
{
    // Counter-clockwise from 12 o'clock, so position 0 is the end of a clockwise turn.
    QConicalGradient gradient(centre, 90);
    // Position 0.75 lies a quarter turn clockwise from the top, so its colour is 25% of the way to
    // the end colour.
    gradient.setColorAt(0, to);
    gradient.setColorAt(1, from);
    return QBrush(gradient);
}

void paintRing(
    QPainter& painter, const QRectF& circle, qreal lineWidth, const QColor& track, const QBrush& arc, qreal fraction)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    const QPainterPath path = ringArc(circle, fraction);
    if (!path.isEmpty()) {
        painter.setPen(QPen(arc, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.restore();
}

} // namespace stelvane
