/*
 * Checks the registry that turns symbol names into tinted drawings, mostly by counting the pixels
 * it produces. The required names are matched against the registry's list, and then each listed
 * name is drawn and inspected for colour and cropping. Unknown names must still draw something,
 * and the registry's fallback counter tells those draws from real ones. The last tests cover the
 * pixmap cache and the placement of a symbol by a painter. Each test uses a fresh registry,
 * because the counter and the cache belong to the instance.
 */
#include "shared/SymbolRegistry.h"
#include "tests/support/LogCapture.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

// The last two counts are not complements: an opaque pixel a few levels off the colour is in
// neither, since only a larger difference counts as off colour.
struct Ink {
    int covered = 0; // pixels with any coverage
    int solid = 0; // fully covered pixels of exactly the requested colour
    int offColour = 0; // covered pixels whose colour is not the requested one
};

Ink inkOf(const QImage& source, const QColor& color)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0) {
                continue;
            }
            ++ink.covered;
            if (pixel.alpha() == 255 && pixel.rgb() == color.rgb()) {
                ++ink.solid;
            }
            // Faint edge pixels lose precision when unpremultiplied.
            const int tolerance = pixel.alpha() < 64 ? 40 : 6;
            // Premultiplied storage has few levels at low alpha. At 16 a channel moves in steps of
            // about 255 / 16 = 16, so a right colour can read back several levels off; at 64 the
            // step is about 4. Below 16 the colour is not judged at all, though the pixel still
            // counts as covered.
            if (pixel.alpha() >= 16
                && (std::abs(pixel.red() - color.red()) > tolerance
                    || std::abs(pixel.green() - color.green()) > tolerance
                    || std::abs(pixel.blue() - color.blue()) > tolerance)) {
                ++ink.offColour;
            }
        }
    }
    return ink;
}

// The names the product asks for: the screens, the widget, and the model's stretches, badges
// and celebrations. A name missing here would draw the fallback glyph.
const char* const requiredNames[] = {
    // kit, status and session states
    "arrow.down.circle",
    "arrow.down.circle.fill",
    "arrow.up.circle.fill",
    "checkmark.circle.fill",
    "exclamationmark.octagon",
    "exclamationmark.octagon.fill",
    "exclamationmark.triangle.fill",
    "gearshape",
    "headphones",
    "pause",
    "pause.circle",
    "pause.circle.fill",
    "play.fill",
    "scope",
    "stop.fill",
    "waveform",
    // widget
    "calendar",
    "dot.radiowaves.left.and.right",
    "figure.seated.side",
    "scalemass",
    "snowflake",
    // stretches, badges, goals and celebrations
    "arrow.uturn.backward.circle",
    "circle.hexagongrid.fill",
    "eye",
    "figure.arms.open",
    "figure.mind.and.body",
    "figure.stand",
    "figure.walk",
    "figure.walk.motion",
    "flame",
    "flame.circle",
    "leaf.fill",
    "person.crop.circle",
    "sunrise",
    "timer",
    // screens
    "arrow.clockwise",
    "arrow.down.right",
    "arrow.triangle.2.circlepath",
    "arrow.up.arrow.down",
    "arrow.up.right",
    "bed.double",
    "bell",
    "bell.badge",
    "bell.fill",
    "bell.slash.fill",
    "chart.bar.doc.horizontal",
    "chart.bar.fill",
    "chart.bar.xaxis",
    "chart.line.uptrend.xyaxis",
    "chart.xyaxis.line",
    "checkmark",
    "checkmark.seal.fill",
    "chevron.down",
    "chevron.left",
    "chevron.right",
    "circle.dashed",
    "clock",
    "clock.badge.questionmark",
    "clock.fill",
    "exclamationmark.circle",
    "externaldrive",
    "flag.fill",
    "flame.fill",
    "hourglass",
    "info.circle",
    "leaf",
    "list.bullet",
    "list.bullet.rectangle",
    "lock.fill",
    "lock.shield",
    "menubar.arrow.up.rectangle",
    "minus",
    "plus",
    "person.crop.circle.fill",
    "questionmark.circle",
    "scalemass.fill",
    "sparkles",
    "speaker.fill",
    "speaker.wave.2.fill",
    "speaker.wave.3.fill",
    "trash",
    "trophy.fill",
    // account and sync status
    "arrow.clockwise.icloud",
    "arrow.triangle.2.circlepath.icloud",
    "checkmark.icloud",
    "exclamationmark.icloud",
    "icloud.slash",
    "person.crop.circle.badge.questionmark",
};

// Two tints are used so that a drawing with a fixed colour of its own can match at most one of
// them.
const QColor teal(0x00, 0x7C, 0x7A);
const QColor paleTeal(0x3C, 0xCB, 0xC0);

} // namespace

TEST(SymbolRegistry, ListsEveryNameTheProductDraws)
{
    const QStringList& names = SymbolRegistry::names();
    // The check runs one way: the registry may list more names than these, but not fewer.
    for (const char* name : requiredNames) {
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(SymbolRegistry, EveryListedSymbolDrawsInTheRequestedColourWithoutTheFallback)
{
    SymbolRegistry registry;
    ASSERT_FALSE(SymbolRegistry::names().isEmpty());
    // Walks the registry's own list rather than the required names, so symbols beyond those are
    // checked too.
    for (const QString& name : SymbolRegistry::names()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(registry.contains(name));
        for (const QColor& color : {teal, paleTeal}) {
            const QImage image = registry.pixmap(name, 32, color, 1).toImage();
            const Ink ink = inkOf(image, color);
            EXPECT_GT(ink.solid, 20);
            EXPECT_EQ(ink.offColour, 0);
            // Drawings keep off the edge of the view box, so nothing is cut off.
            const QImage inner = image.copy(1, 1, 30, 30);
            // The copy drops a one-pixel border from the 32-pixel image, leaving columns and rows
            // 1 to 30. Equal counts therefore mean that the border was empty.
            EXPECT_EQ(inkOf(inner, color).covered, ink.covered);
        }
    }
    // A listed name without a usable drawing would still pass the ink checks with the fallback
    // glyph; the counter is what exposes it.
    EXPECT_EQ(registry.fallbackCount(), 0);
}

TEST(SymbolRegistry, WhiteInkCutsTheMarkOutOfAFilledShape)
{
    SymbolRegistry registry;
    const QImage image = registry.pixmap(QStringLiteral("checkmark.circle.fill"), 48, teal, 1).toImage();
    // The disc is covered; the check mark inside it is see-through.
    EXPECT_EQ(image.pixelColor(24, 6).alpha(), 255);
    // Counts fully transparent pixels in the middle 24 × 24 of the 48-pixel image. A mark painted
    // in any colour, even white, would leave none.
    int clear = 0;
    for (int y = 12; y < 36; ++y) {
        for (int x = 12; x < 36; ++x) {
            clear += image.pixelColor(x, y).alpha() == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(clear, 30);
}

TEST(SymbolRegistry, AnUnknownNameDrawsTheFallbackCountsEachDrawAndLogsOnce)
{
    SymbolRegistry registry;
    test::LogCapture log;
    EXPECT_FALSE(registry.contains(QStringLiteral("no.such.symbol")));
    // The fallback's own name is not reported as a symbol, and asking for it below is counted and
    // logged like any unknown name.
    EXPECT_FALSE(registry.contains(QStringLiteral("_fallback")));
    EXPECT_FALSE(registry.contains(QString()));

    const Ink ink = inkOf(registry.pixmap(QStringLiteral("no.such.symbol"), 32, teal, 1).toImage(), teal);
    EXPECT_GT(ink.solid, 20);
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    registry.paint(painter, QRectF(4, 4, 32, 32), QStringLiteral("no.such.symbol"), teal);
    registry.paint(painter, QRectF(4, 4, 16, 16), QStringLiteral("_fallback"), teal);
    painter.end();

    // One pixmap call and two paint calls make three draws, but only two distinct names, hence two
    // messages: the second draw of the same name is counted without being logged again.
    EXPECT_EQ(registry.fallbackCount(), 3);
    EXPECT_EQ(log.messages().size(), 2);
    EXPECT_TRUE(log.messages().value(0).contains(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(log.messages().value(1).contains(QStringLiteral("_fallback")));
    // The fallback is the same glyph wherever it is asked for.
    EXPECT_EQ(registry.pixmap(QStringLiteral("other.unknown"), 32, teal, 1).cacheKey(),
        registry.pixmap(QStringLiteral("no.such.symbol"), 32, teal, 1).cacheKey());
}

TEST(SymbolRegistry, PixmapsAreCachedPerNameSizeColourAndScale)
{
    SymbolRegistry registry;
    const QString name = QStringLiteral("gearshape");
    const QPixmap first = registry.pixmap(name, 16, teal, 1);
    // Copies of a QPixmap share a cache key, while a separately drawn one gets a new key even if
    // its pixels are identical. Equal keys therefore prove that the cached pixmap was returned.
    EXPECT_EQ(first.cacheKey(), registry.pixmap(name, 16, teal, 1).cacheKey());
    EXPECT_EQ(first.size(), QSize(16, 16));

    // Each variant changes a single argument from the first request. The faint one has the same
    // red, green and blue and differs only in alpha, so alpha must be part of the lookup too.
    const QPixmap pale = registry.pixmap(name, 16, paleTeal, 1);
    const QPixmap faint = registry.pixmap(name, 16, QColor(0x00, 0x7C, 0x7A, 0x80), 1);
    const QPixmap sharp = registry.pixmap(name, 16, teal, 2);
    const QPixmap larger = registry.pixmap(name, 17, teal, 1);
    const QPixmap other = registry.pixmap(QStringLiteral("scope"), 16, teal, 1);
    for (const QPixmap& different : {pale, faint, sharp, larger, other}) {
        EXPECT_NE(different.cacheKey(), first.cacheKey());
    }
    // The size is in points and the image in device pixels: 16 points at a scale of 2 give 32
    // pixels. A fractional size rounds up, so 12.5 gives 13.
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(registry.pixmap(name, 12.5, teal, 1).size(), QSize(13, 13));
    // Sizes and ratios that are not positive numbers share one tiny entry instead of piling up.
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const QPixmap degenerate = registry.pixmap(name, nan, teal, nan);
    EXPECT_EQ(degenerate.size(), QSize(1, 1));
    // Not-a-number never equals itself, so a lookup on the raw values would miss every time and
    // add an entry per call. Both must be replaced by ordinary numbers before the lookup.
    EXPECT_EQ(registry.pixmap(name, nan, teal, nan).cacheKey(), degenerate.cacheKey());
}

TEST(SymbolRegistry, PaintFitsASquareCentredInTheRectAtTheDeviceScale)
{
    SymbolRegistry registry;
    QImage canvas(80, 40, QImage::Format_ARGB32_Premultiplied);
    // With a ratio of 2 the 80 × 40 pixel canvas measures 40 × 20 points, which is the rectangle
    // passed to paint.
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    registry.paint(painter, QRectF(0, 0, 40, 20), QStringLiteral("scope"), teal);
    painter.end();

    // A 20-point square centred in 40 × 20 points covers device pixels 20…59 across.
    QRect inked;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixelColor(x, y).alpha() > 0) {
                // Uniting with the initially null rectangle gives just the new pixel, so the first
                // hit needs no special case.
                inked |= QRect(x, y, 1, 1);
            }
        }
    }
    EXPECT_GE(inked.left(), 20);
    EXPECT_LE(inked.right(), 59);
    // A symbol drawn without regard to the device scale would be at most 20 pixels wide, so more
    // than 30 shows that the scale was applied.
    EXPECT_GT(inked.width(), 30);
    EXPECT_GT(inked.height(), 30);
    // Nothing drawn in a rect without area.
    QPainter again(&canvas);
    // An unknown name makes a stray draw visible: had the empty rectangle not been skipped, the
    // fallback counter would no longer be zero.
    registry.paint(again, QRectF(0, 0, 0, 20), QStringLiteral("no.such.symbol"), teal);
    EXPECT_EQ(registry.fallbackCount(), 0);
}
