/*
 * Draws the reference sheets for the design's basics: symbols, text styles, semantic colours and
 * score bands. Each builder works out its sheet's height from the number or the font height of its
 * rows, then returns an entry whose paint function walks the same rows downwards from 8. Height
 * and painting therefore have to use the same row step, or the last rows are cut off. Colours are
 * resolved against the scene's scheme only while painting, so one entry serves both light and
 * dark.
 */
#include "app/ui_kit/KitEnvironment.h"
#include "shared/ScoreBand.h"
#include "shared/SymbolRegistry.h"
#include "shared/TypeRamp.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QFontMetricsF>

#include <limits>

namespace stelvane {

namespace {

using gallery::caption;

// One line for each text style, set in its own font beside its name. The row heights differ, so
// the sheet is measured before it is painted; font metrics need the application object to exist by
// then.
GalleryEntry textStyleSheet()
{
    const std::vector<std::pair<QString, QFont>> styles = {
        {QStringLiteral("Title 22"), TypeRamp::font(TextStyle::title)},
        {QStringLiteral("Title-2 17"), TypeRamp::font(TextStyle::title2)},
        {QStringLiteral("Title-3 15"), TypeRamp::font(TextStyle::title3)},
        {QStringLiteral("Headline 13 bold"), TypeRamp::font(TextStyle::headline)},
        {QStringLiteral("Body 13"), TypeRamp::font(TextStyle::body)},
        {QStringLiteral("Callout 12"), TypeRamp::font(TextStyle::callout)},
        {QStringLiteral("Subheadline 11"), TypeRamp::font(TextStyle::subheadline)},
        {QStringLiteral("Footnote 10"), TypeRamp::font(TextStyle::footnote)},
        {QStringLiteral("Caption 10"), TypeRamp::font(TextStyle::caption)},
        {QStringLiteral("Caption-2 10 medium"), TypeRamp::font(TextStyle::caption2)},
        {QStringLiteral("Hero symbol 48"), TypeRamp::heroSymbol()},
        {QStringLiteral("Display number 40"), TypeRamp::displayNumber()},
        {QStringLiteral("Large number 34"), TypeRamp::largeNumber()},
        {QStringLiteral("Medium number 24"), TypeRamp::mediumNumber()},
        {QStringLiteral("Compact number"), TypeRamp::compactNumber()},
        {QStringLiteral("Section headline"), TypeRamp::sectionHeadline()},
    };
    // Starts with 8 above the first row and 8 below the last. Each row then adds its font height,
    // rounded up, and a gap of 8: a font 26.4 high takes 27 + 8 = 35. The paint function steps by
    // the same sum.
    int height = 16;
    for (const auto& style : styles) {
        height += static_cast<int>(std::ceil(QFontMetricsF(style.second).height())) + 8;
    }
    return GalleryEntry{
        .component = QStringLiteral("type"),
        .state = QStringLiteral("styles"),
        .size = QSize(760, height),
        .paint =
            [styles](QPainter& painter, const GalleryScene& scene) {
                // The list is captured by value because the local one is gone by the time this
                // runs.
                qreal top = 8;
                for (const auto& [name, font] : styles) {
                    const qreal lineHeight = std::ceil(QFontMetricsF(font).height());
                    // Names end at 162 and samples run from 170 to 750, inside the sheet's width
                    // of 760.
                    caption(painter, scene, QRectF(12, top, 150, lineHeight), name);
                    painter.setFont(font);
                    painter.setPen(Color::primaryLabel.resolved(scene.scheme));
                    painter.drawText(QRectF(170, top, 580, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        QStringLiteral("Upright 82% · 1,204"));
                    top += lineHeight + 8;
                }
            },
    };
}

// Shared by swatchRow and the height and step of both colour sheets, so a change here keeps them
// in line.
constexpr int swatchRowHeight = 30;

// One row of a colour sheet: a swatch, a name in its own colour and font, and a note.
void swatchRow(QPainter& painter, const GalleryScene& scene, qreal top, const QColor& colour, const QString& name,
    const QColor& nameColour, const QFont& nameFont, const QString& note)
{
    // Keeps the pen, brush and font set for this row from reaching the caption below or the next
    // row.
    painter.save();
    painter.setPen(QPen(Color::separator.resolved(scene.scheme), 1));
    painter.setBrush(colour);
    // The outline is 1 wide and centred on its path, so moving the path in by half a unit makes
    // the line cover whole pixels instead of blurring over two. The swatch is 24 high, with 3 free
    // above and below.
    painter.drawRoundedRect(QRectF(12, top + 3, 48, swatchRowHeight - 6).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setFont(nameFont);
    painter.setPen(nameColour);
    painter.drawText(QRectF(72, top, 190, swatchRowHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.restore();
    caption(painter, scene, QRectF(270, top, 140, swatchRowHeight), note);
}

// Fifteen colours at 30 each, plus 8 above and below, give a height of 466. Names are drawn in the
// primary label colour, so they stay readable beside a faint swatch.
GalleryEntry semanticColourSheet()
{
    const std::vector<std::pair<QString, DynamicColor>> colours = {
        {QStringLiteral("Primary label"), Color::primaryLabel},
        {QStringLiteral("Secondary label"), Color::secondaryLabel},
        {QStringLiteral("Tertiary label"), Color::tertiaryLabel},
        {QStringLiteral("Quaternary label"), Color::quaternaryLabel},
        {QStringLiteral("Separator"), Color::separator},
        {QStringLiteral("Window background"), Color::windowBackground},
        {QStringLiteral("Material background"), Color::materialBackground},
        {QStringLiteral("Tertiary fill"), Color::tertiaryFill},
        {QStringLiteral("Accent teal"), Color::accentTeal},
        {QStringLiteral("On accent"), Color::onAccent},
        {QStringLiteral("Load indigo"), Color::loadIndigo},
        {QStringLiteral("Streak amber"), Color::streakAmber},
        {QStringLiteral("Good green"), Color::goodGreen},
        {QStringLiteral("Caution orange"), Color::cautionOrange},
        {QStringLiteral("Destructive red"), Color::destructiveRed},
    };
    return GalleryEntry{
        .component = QStringLiteral("colours"),
        .state = QStringLiteral("semantic"),
        .size = QSize(420, 16 + swatchRowHeight * static_cast<int>(colours.size())),
        .paint =
            [colours](QPainter& painter, const GalleryScene& scene) {
                qreal top = 8;
                for (const auto& [name, colour] : colours) {
                    const QColor resolved = colour.resolved(scene.scheme);
                    // HexRgb leaves out the alpha channel: a translucent colour is painted as
                    // such, but its note gives only red, green and blue.
                    swatchRow(painter, scene, top, resolved, name, Color::primaryLabel.resolved(scene.scheme),
                        TypeRamp::font(TextStyle::body), resolved.name(QColor::HexRgb).toUpper());
                    top += swatchRowHeight;
                }
            },
    };
}

// Shows which band scoreBandOfValue picks for each value, with the name drawn in that band's
// colour. The values lie close together around 80 and 55, and the rest cover both ends of the
// scale, a negative score, a missing one and one that is not a number.
GalleryEntry scoreBandSheet()
{
    // Unlike the missing score, this is an optional that does hold a value, so it takes a
    // different way into scoreBandOfValue.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<QString, std::optional<double>>> scores = {
        {QStringLiteral("No score"), std::nullopt},
        {QStringLiteral("100"), 100.0},
        {QStringLiteral("80"), 80.0},
        {QStringLiteral("79.5"), 79.5},
        {QStringLiteral("79"), 79.0},
        {QStringLiteral("55"), 55.0},
        {QStringLiteral("54.9"), 54.9},
        {QStringLiteral("54"), 54.0},
        {QStringLiteral("0"), 0.0},
        {QStringLiteral("\u22123"), -3.0},
        {QStringLiteral("Not a number"), nan},
    };
    return GalleryEntry{
        .component = QStringLiteral("colours"),
        .state = QStringLiteral("score-bands"),
        .size = QSize(420, 16 + swatchRowHeight * static_cast<int>(scores.size())),
        .paint =
            [scores](QPainter& painter, const GalleryScene& scene) {
                qreal top = 8;
                for (const auto& [name, score] : scores) {
                    const ScoreBand band = scoreBandOfValue(score);
                    const QColor colour = scoreBandColor(band).resolved(scene.scheme);
                    // The last case takes whatever is not good, fair or low, so a band added to
                    // the enum would be labelled absent until it gets its own case here.
                    const char* bandName = band == ScoreBand::good ? "good (green)"
                        : band == ScoreBand::fair                  ? "fair (blue)"
                        : band == ScoreBand::low                   ? "low (amber)"
                                                                   : "absent (secondary)";
                    swatchRow(painter, scene, top, colour, name, colour, TypeRamp::font(TextStyle::headline),
                        QString::fromUtf8(bandName));
                    top += swatchRowHeight;
                }
            },
    };
}

// Every symbol at one size, each over its name, in the primary label colour.
GalleryEntry symbolSheet(int size)
{
    constexpr int columns = 6;
    constexpr int columnWidth = 170;
    // The symbol starts 4 below the row's top and its caption 8 below the top plus the size. The
    // caption is 16 high, so 6 remain before the next row.
    const int rowHeight = size + 30;
    const auto count = static_cast<int>(SymbolRegistry::names().size());
    // Rounds up, so a part-filled row still gets its space: 12 names make 2 rows and 13 make 3.
    const int rows = (count + columns - 1) / columns;
    return GalleryEntry{
        .component = QStringLiteral("symbols"),
        .state = QString::number(size),
        .size = QSize(columns * columnWidth, 16 + rows * rowHeight),
        .paint =
            [size, rowHeight](QPainter& painter, const GalleryScene& scene) {
                const QColor ink = Color::primaryLabel.resolved(scene.scheme);
                const QFontMetricsF metrics(TypeRamp::font(TextStyle::footnote));
                int index = 0;
                for (const QString& name : SymbolRegistry::names()) {
                    // Fills the grid row by row in the registry's order: index 8 lands in column 2
                    // of row 1, both counted from 0.
                    const int column = index % columns;
                    const int row = index / columns;
                    const qreal left = column * columnWidth;
                    const qreal top = 8 + row * rowHeight;
                    // Centred in its column: at size 16 the symbol starts (170 - 16) / 2 = 77 from
                    // the column's left edge.
                    scene.kit.symbols().paint(
                        painter, QRectF(left + (columnWidth - size) / 2.0, top + 4, size, size), name, ink);
                    // Names too long for the 162 available lose their middle, so both the
                    // beginning and the ending still show.
                    caption(painter, scene, QRectF(left + 4, top + size + 8, columnWidth - 8, 16),
                        metrics.elidedText(name, Qt::ElideMiddle, columnWidth - 8), Qt::AlignCenter);
                    ++index;
                }
            },
    };
}

} // namespace

// Both colour sheets use the component name `colours` and are told apart by state, as are the two
// symbol sizes. State names must differ within a component for `--only component/state` to pick a
// single sheet.
void addTypeAndColourEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(symbolSheet(16));
    entries.push_back(symbolSheet(32));
    entries.push_back(textStyleSheet());
    entries.push_back(semanticColourSheet());
    entries.push_back(scoreBandSheet());
}

} // namespace stelvane
