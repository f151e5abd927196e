#include "app/ui_kit/SmoothPath.h"

#include <cmath>

namespace stelvane {

namespace {

// Distances below this count as none: the neighbour gives no direction.
constexpr double tinyDistance = 1e-12;

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

} // namespace

void appendCatmullRom(QPainterPath& path, std::span<const QPointF> points)
{
    const std::size_t count = points.size();
    for (std::size_t i = 0; i + 1 < count; ++i) {
        // The segment from p1 to p2; at either end the missing neighbour repeats the end point.
        const QPointF& p0 = points[i > 0 ? i - 1 : i];
        const QPointF& p1 = points[i];
        const QPointF& p2 = points[i + 1];
        const QPointF& p3 = points[i + 2 < count ? i + 2 : i + 1];
        // With alpha 0.5 the knot intervals are square roots of the distances.
        const double d01 = distance(p0, p1);
        const double d12 = distance(p1, p2);
        const double d23 = distance(p2, p3);
        const double t01 = std::sqrt(d01);
        const double t12 = std::sqrt(d12);
        const double t23 = std::sqrt(d23);

        QPointF c1 = p1;
        if (d01 > tinyDistance) {
            const double a = 2 * d01 + 3 * t01 * t12 + d12;
            const double n = 3 * t01 * (t01 + t12);
            c1 = (p1 * a - p0 * d12 + p2 * d01) / n;
        }
        QPointF c2 = p2;
        if (d23 > tinyDistance) {
            const double b = 2 * d23 + 3 * t23 * t12 + d12;
            const double m = 3 * t23 * (t23 + t12);
            c2 = (p2 * b + p1 * d23 - p3 * d12) / m;
        }
        path.cubicTo(c1, c2, p2);
    }
}

QPainterPath catmullRomPath(std::span<const QPointF> points)
{
    QPainterPath path;
    if (points.empty()) {
        return path;
    }
    path.moveTo(points.front());
    appendCatmullRom(path, points);
    return path;
}

} // namespace stelvane
