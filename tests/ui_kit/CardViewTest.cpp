/*
 * Checks a card from its geometry to its pixels: where the surface and content lie, what shadow
 * surrounds them, when the cached images are reused, and that the finished image equals its layers
 * painted one by one. The surface is the widget less the shadow margins, and the content is the
 * surface less the padding, so the expectations are derived in that order. The last test looks at
 * the colours that both the card and the hand-painted reference draw with.
 */
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/GlassSurface.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QLabel>
#include <QPainter>
#include <QtMath>

#include <gtest/gtest.h>

using namespace stelvane;

TEST(CardView, ContentFillsTheCardLessItsPadding)
{
    auto* content = new QLabel(QStringLiteral("Today"));
    CardView card(content);
    card.resize(320, 140);
    // Showing the card runs its layout; before that the label has no geometry worth comparing.
    // Only its left edge and width are checked, so its height is left open.
    card.show();
    const QRect surface = card.surfaceRect();
    EXPECT_EQ(surface, QRect(0, 0, 320, 140).marginsRemoved(cardShadowMargins()));
    EXPECT_EQ(card.contentRect(), surface.adjusted(16, 16, -16, -16));
    EXPECT_EQ(content->geometry().left(), card.contentRect().left());
    EXPECT_EQ(content->geometry().width(), card.contentRect().width());

    CardView roomy(nullptr, {.padding = 24});
    roomy.resize(200, 100);
    EXPECT_EQ(roomy.contentRect(), roomy.surfaceRect().adjusted(24, 24, -24, -24));
}

TEST(CardView, OnlyARaisedCardCastsAShadow)
{
    // A default CardShadow stands for no shadow. The raised one reads as opacity 0.12, blur radius
    // 5 and an offset of 0 across and 2 down, which is how the reference painting further down
    // uses the fields.
    EXPECT_EQ(cardShadow(CardElevation::flat), CardShadow{});
    EXPECT_EQ(cardShadow(CardElevation::raised), (CardShadow{0.12, 5, 0, 2}));

    CardView flat(nullptr, {.elevation = CardElevation::flat});
    CardView raised(nullptr);
    for (CardView* card : {&flat, &raised}) {
        card->resize(240, 120);
    }
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        const QImage flatImage = test::renderOnClear(flat, scheme);
        const QImage raisedImage = test::renderOnClear(raised, scheme);
        const QRect surface = raised.surfaceRect();
        // QRect::bottom() is the last row inside the surface, so the strip starts one row further
        // down and runs to the widget's lower edge.
        const QRect below(0, surface.bottom() + 1, 240, 120 - surface.bottom() - 1);
        const auto shaded = [](QRgb pixel) { return qAlpha(pixel) > 0; };
        EXPECT_EQ(test::countPixels(flatImage, shaded, below), 0);
        EXPECT_GT(test::countPixels(raisedImage, shaded, below), 200);
        // The shadow is black, and faint.
        const QColor underneath = raisedImage.pixelColor(120, surface.bottom() + 2);
        EXPECT_EQ(underneath.red(), 0);
        // The blur spreads the shadow out, so near the edge it has to stay below its full opacity
        // of 0.12.
        EXPECT_LT(underneath.alphaF(), 0.12);
        // Apart from the shadow, which stays out from under the surface, both cards look the same.
        for (const QRect& inside : {surface.adjusted(1, 14, -1, -14), surface.adjusted(14, 1, -14, -1)}) {
            // Together the two rectangles form a cross that leaves out the 14 by 14 corners and
            // the outermost pixels, where partly covered edge pixels may let the shadow show
            // through.
            EXPECT_EQ(flatImage.copy(inside), raisedImage.copy(inside));
        }
    }
}

TEST(CardView, TheShadowIsMadeOncePerSizeAndScheme)
{
    // Equal cache keys mean that both pixmaps share the same data, while one rendered afresh has a
    // new key even if its pixels match. The size checked below is the surface plus the blur of 5
    // on each side, times the scale: (200 + 10) * 2 = 420 and (80 + 10) * 2 = 180.
    const QPixmap first = cardShadowPixmap(QSizeF(200, 80), 14, 2, ColorScheme::light);
    EXPECT_EQ(first.cacheKey(), cardShadowPixmap(QSizeF(200, 80), 14, 2, ColorScheme::light).cacheKey());
    EXPECT_NE(first.cacheKey(), cardShadowPixmap(QSizeF(200, 81), 14, 2, ColorScheme::light).cacheKey());
    EXPECT_NE(first.cacheKey(), cardShadowPixmap(QSizeF(200, 80), 14, 2, ColorScheme::dark).cacheKey());
    // At twice the scale, the blur reaches twice as many device pixels.
    EXPECT_EQ(first.size(), QSize(420, 180));

    // The card around it too, per style.
    const QPixmap card = cardPixmap(QSize(300, 140), {}, ColorScheme::light, 1);
    EXPECT_EQ(card.cacheKey(), cardPixmap(QSize(300, 140), {}, ColorScheme::light, 1).cacheKey());
    EXPECT_NE(
        card.cacheKey(), cardPixmap(QSize(300, 140), {.tint = Color::accentTeal}, ColorScheme::light, 1).cacheKey());
    EXPECT_NE(card.cacheKey(),
        cardPixmap(QSize(300, 140), {.elevation = CardElevation::flat}, ColorScheme::light, 1).cacheKey());
}

// The card's image starts from its shadow where the shadow fills it; the pixels are those of
// the shadow drawn over a transparent card, at every scale and style.
TEST(CardView, ACardIsItsShadowWithTheSurfacePaintedOver)
{
    const struct {
        QSize size;
        CardStyle style;
        qreal dpr;
    } rows[] = {
        {QSize(300, 140), {}, 1.0},
        {QSize(301, 57), {.cornerRadius = 9}, 2.0},
        {QSize(640, 220), {.tint = Color::accentTeal}, 1.0},
        {QSize(123, 95), {}, 1.5},
        {QSize(200, 80), {.elevation = CardElevation::flat}, 1.0},
    };
    for (const auto& row : rows) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            SCOPED_TRACE(testing::Message() << row.size.width() << "x" << row.size.height() << " @" << row.dpr);
            // Fractional sizes are rounded up, so 123 by 95 at 1.5 becomes 185 by 143 device
            // pixels. The image comparison at the end needs the same size and format on both
            // sides.
            QImage expected(qCeil(row.size.width() * row.dpr), qCeil(row.size.height() * row.dpr),
                QImage::Format_ARGB32_Premultiplied);
            expected.setDevicePixelRatio(row.dpr);
            expected.fill(Qt::transparent);
            {
                // The painter lives in its own block so that it has finished with the image before
                // the comparison reads it.
                QPainter painter(&expected);
                const QRectF surface = cardSurfaceRect(QRect(QPoint(0, 0), row.size));
                const CardShadow shadow = cardShadow(row.style.elevation);
                if (shadow.opacity > 0) {
                    painter.drawPixmap(
                        surface.topLeft() - QPointF(shadow.radius, shadow.radius) + QPointF(shadow.dx, shadow.dy),
                        cardShadowPixmap(surface.size(), row.style.cornerRadius, row.dpr, scheme));
                }
                const GlassSurfaceLook look = glassSurfaceLook(row.style.tint, scheme);
                // The border comes last because it is translucent and blends with the background
                // under it; the other order would give different pixels.
                paintGlassBackground(painter, surface, row.style.cornerRadius, look);
                paintGlassBorder(painter, surface, row.style.cornerRadius, look);
            }
            EXPECT_EQ(cardPixmap(row.size, row.style, scheme, row.dpr).toImage(), expected);
        }
    }
}

TEST(GlassSurface, TintLayerOnlyWithATintAndAHairlineBorder)
{
    const GlassSurfaceLook plain = glassSurfaceLook(std::nullopt, ColorScheme::light);
    EXPECT_FALSE(plain.tintLayer.has_value());
    // rgb() leaves out the alpha, so the colour is compared exactly and the opacity separately.
    // QColor keeps channels as 16-bit integers, hence the small tolerance there.
    EXPECT_EQ(plain.border.rgb(), QColor(0, 0, 0).rgb());
    EXPECT_NEAR(plain.border.alphaF(), 0.08, 1e-3);
    EXPECT_LT(plain.material.alphaF(), 1.0);

    const GlassSurfaceLook tinted = glassSurfaceLook(Color::accentTeal, ColorScheme::dark);
    ASSERT_TRUE(tinted.tintLayer.has_value());
    EXPECT_EQ(tinted.tintLayer->rgb(), QColor(0x3C, 0xCB, 0xC0).rgb());
    EXPECT_NEAR(tinted.tintLayer->alphaF(), 0.12, 1e-3);
    EXPECT_EQ(tinted.border.rgb(), QColor(0xF0, 0xF0, 0xF0).rgb());
}
