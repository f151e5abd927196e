#include "app/ui_kit/BarRaster.h"

#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace stelvane;

namespace {

QImage clearImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The same bars as the painter draws them: antialiased rounded rectangles in order, each with
// a vertical gradient over its own rectangle.
QImage paintedBars(QSize size, const std::vector<RasterBar>& bars)
{
    QImage image = clearImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const RasterBar& bar : bars) {
        QLinearGradient gradient(0, 0, 0, 1);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, QColor::fromRgba(bar.top));
        gradient.setColorAt(1, QColor::fromRgba(bar.foot));
        painter.setBrush(gradient);
        painter.drawRoundedRect(bar.rect, bar.radius, bar.radius);
    }
    return image;
}

QImage rasterBars(QSize size, const std::vector<RasterBar>& bars)
{
    QImage image = clearImage(size);
    fillRasterBars(image, bars);
    return image;
}

int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
        std::abs(qBlue(a) - qBlue(b))});
}

// Whether the pixel at (x, y) lies in one of the bars' corners, where the arcs are.
bool inACorner(const std::vector<RasterBar>& bars, int x, int y)
{
    const QPointF centre(x + 0.5, y + 0.5);
    return std::ranges::any_of(bars, [&](const RasterBar& bar) {
        const qreal reach = bar.radius + 1;
        const auto near = [&](qreal a, qreal b) { return std::abs(a - b) <= reach; };
        return (near(centre.x(), bar.rect.left()) || near(centre.x(), bar.rect.right()))
            && (near(centre.y(), bar.rect.top()) || near(centre.y(), bar.rect.bottom()));
    });
}

struct Difference {
    int largest = 0;
    // Pixels away from the arcs more than 5 levels apart: rounding adds up a little where
    // several translucent edges overlap, never more.
    int beyondRoundingOutsideCorners = 0;
};

Difference difference(const QImage& a, const QImage& b, const std::vector<RasterBar>& bars)
{
    Difference result;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int d = channelDifference(a.pixel(x, y), b.pixel(x, y));
            result.largest = std::max(result.largest, d);
            result.beyondRoundingOutsideCorners += d > 5 && !inACorner(bars, x, y) ? 1 : 0;
        }
    }
    return result;
}

constexpr QRgb amber = 0xffb5610f;
constexpr QRgb blue = 0xff2a7ab0;
constexpr QRgb lightBlue = 0xff3290cf;

} // namespace

// The raster has to look like the painter's bars: the same coverage along straight edges and
// the same gradient. Only the arcs differ a little: the painter draws them as short chords,
// the raster as circles.
TEST(BarRaster, LooksLikeThePaintersRoundedGradientBars)
{
    std::vector<RasterBar> crowded; // three years of days: 3-pixel bars, a fifth of that apart
    for (int i = 0; i < 120; ++i) {
        const qreal top = 20 + 60 * (0.5 + 0.5 * std::sin(i * 0.37));
        crowded.push_back({QRectF(4.3 + i * 0.7, top, 3, 110 - top), 1.5, i % 3 == 0 ? amber : lightBlue, blue});
    }
    struct Case {
        const char* name;
        std::vector<RasterBar> bars;
    };
    const std::vector<Case> cases = {
        {"one wide bar off the pixel grid", {{QRectF(10.4, 12.7, 36, 80.6), 4, lightBlue, blue}}},
        {"a bar at 2x", {{QRectF(20.25, 6.5, 72, 101.75), 8, lightBlue, blue}}},
        {"a bar lower than its corners", {{QRectF(8.5, 100.2, 20, 5.3), 2.65, lightBlue, blue}}},
        {"a translucent bar over another",
            {{QRectF(5, 5, 40, 60), 4, amber, amber}, {QRectF(25.5, 20, 40, 60), 4, 0x802a7ab0, 0x802a7ab0}}},
        {"crowded narrow bars", crowded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Difference d
            = difference(paintedBars(QSize(100, 120), c.bars), rasterBars(QSize(100, 120), c.bars), c.bars);
        EXPECT_LE(d.largest, 32);
        EXPECT_EQ(d.beyondRoundingOutsideCorners, 0);
    }
}

TEST(BarRaster, ClipsToTheImageAndLeavesOutBarsItCannotPlace)
{
    constexpr qreal notANumber = std::numeric_limits<qreal>::quiet_NaN();
    constexpr qreal huge = 1e300;
    const std::vector<RasterBar> outside = {
        {QRectF(notANumber, 10, 10, 10), 2, blue, blue},
        {QRectF(10, 10, 0, 10), 2, blue, blue},
        {QRectF(10, 10, 10, -5), 2, blue, blue},
        {QRectF(-huge, -huge, 10, 10), 2, blue, blue},
        {QRectF(200, 10, 10, 10), 2, blue, blue},
    };
    const QImage untouched = rasterBars(QSize(50, 50), outside);
    EXPECT_EQ(untouched, clearImage(QSize(50, 50)));

    // Reaching past every edge: the part inside is drawn, as the painter clips it.
    const std::vector<RasterBar> over = {{QRectF(-20.5, -30.25, 100, huge), notANumber, lightBlue, blue}};
    const QImage clipped = rasterBars(QSize(50, 50), over);
    EXPECT_EQ(clipped.pixel(0, 0) >> 24, 255u);
    EXPECT_EQ(clipped.pixel(49, 49) >> 24, 255u);

    // Another format is not written.
    QImage other(QSize(20, 20), QImage::Format_RGB32);
    other.fill(Qt::white);
    fillRasterBars(other, {{{QRectF(2, 2, 10, 10), 2, blue, blue}}});
    EXPECT_EQ(other.pixel(5, 5), 0xffffffffu);
}
