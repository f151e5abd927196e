#pragma once

#include <QPainterPath>
#include <QPointF>

#include <span>

namespace stelvane {

// Continues `path` from its current point with a centripetal Catmull–Rom spline (alpha 0.5)
// through `points` in order, as one cubic Bézier per pair of neighbours; the curve passes
// through every point and never overshoots into loops. The path must already stand on the
// first point (moveTo or lineTo). Repeated points give straight, finite segments, never NaN.
void appendCatmullRom(QPainterPath& path, std::span<const QPointF> points);

// The spline through `points` as a path of its own: empty for no points, a lone move for one.
QPainterPath catmullRomPath(std::span<const QPointF> points);

} // namespace stelvane
