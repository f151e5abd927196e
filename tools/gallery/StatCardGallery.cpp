/*
 * Builds the sheets that show StatCard in its densities, its trends, under the pointer and with
 * texts too long for it. A sheet function puts cells into rows and hands them to `sheet`, which
 * measures the rows to fix the picture's size and keeps a copy of them for painting. When the
 * entry is painted, new cards are made from the same rows in the scene's own environment.
 * `rowHeight` serves both passes, so the rows fall where the measured size expects them, provided
 * both environments give the cards the same size hints.
 */
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/StatCard.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QApplication>
#include <QEnterEvent>

namespace stelvane {

namespace {

using gallery::caption;
using gallery::drawWidget;

constexpr int cardWidth = 200;
constexpr int gap = 12;
constexpr int labelHeight = 22;

StatCardContent uprightCard(StatDensity density, std::optional<QString> captionText)
{
    return StatCardContent{.title = QStringLiteral("Upright"),
        .value = QStringLiteral("72%"),
        .caption = std::move(captionText),
        .systemImage = QStringLiteral("figure.seated.side"),
        .accent = Color::accentTeal,
        .trend = StatTrend::up,
        .density = density};
}

// A row of cards with a caption over each, laid out as a screen lays out a row of tiles: every
// card takes the height it asks for, from the same top.
struct CardCell {
    // Aggregate initialisers rely on this member order: label, content, then the hover flag, which
    // may be left out for a card at rest.
    QString label;
    StatCardContent content;
    bool hovered = false;
};

int rowHeight(const KitEnvironment& kit, const std::vector<CardCell>& cells)
{
    int height = 0;
    for (const CardCell& cell : cells) {
        // The card exists just long enough to be asked its height. The tallest one decides, and a
        // row without cells comes to the label strip alone, 22.
        height = std::max(height, StatCard(kit, cell.content).sizeHint().height());
    }
    return labelHeight + height;
}

void drawRow(QPainter& painter, const GalleryScene& scene, const std::vector<CardCell>& cells, int top)
{
    // With cards 200 wide and gaps of 12, the left edges run 12, 224, 436.
    int left = gap;
    for (const CardCell& cell : cells) {
        caption(painter, scene, QRectF(left + 5, top, cardWidth - 10, labelHeight), cell.label);
        StatCard tile(scene.kit, cell.content);
        if (cell.hovered) {
            // The tile has no place on a screen, so one point, (100, 20), stands for the local,
            // scene and global positions alike.
            const QPointF inside(cardWidth / 2.0, 20);
            QEnterEvent enter(inside, inside, inside);
            // sendEvent delivers before it returns, so any hover transition has begun by the time
            // finishTransition is called below. A posted event would come too late for that.
            QApplication::sendEvent(&tile, &enter);
        }
        tile.finishTransition();
        // The card gets its own height, not the row's, so a shorter neighbour simply ends higher
        // up.
        drawWidget(painter, scene, tile, QRect(left, top + labelHeight, cardWidth, tile.sizeHint().height()));
        left += cardWidth + gap;
    }
}

GalleryEntry sheet(const char* state, std::vector<std::vector<CardCell>> rows)
{
    // The scene's environment arrives with the paint call, but the size is needed now, so a
    // default environment does the measuring.
    KitEnvironment measuring;
    // One gap above the first row; the loop then adds a gap below each row, the last included.
    int height = gap;
    std::size_t columns = 0;
    for (const auto& row : rows) {
        height += rowHeight(measuring, row) + gap;
        // The longest row sets the width: three columns give 12 + 3 × 212 = 648. Shorter rows
        // leave the right side empty.
        columns = std::max(columns, row.size());
    }
    return GalleryEntry{
        .component = QStringLiteral("stat-card"),
        .state = QString::fromUtf8(state),
        .size = QSize(gap + static_cast<int>(columns) * (cardWidth + gap), height),
        .paint =
            [rows](QPainter& painter, const GalleryScene& scene) {
                // This walk must add up the same terms as the height loop above, or the last row
                // would miss the edge of the sheet. The rows are captured by value because the
                // parameter is gone when the entry is painted.
                int top = gap;
                for (const auto& row : rows) {
                    drawRow(painter, scene, row, top);
                    top += rowHeight(scene.kit, row) + gap;
                }
            },
    };
}

std::vector<CardCell> densityRow(StatDensity density, const char* name)
{
    const QString label = QString::fromUtf8(name);
    return {
        {label + QStringLiteral(", caption"), uprightCard(density, QStringLiteral("Best day this week"))},
        {label + QStringLiteral(", no caption"), uprightCard(density, std::nullopt)},
    };
}

GalleryEntry densitiesSheet()
{
    return sheet("densities",
        {densityRow(StatDensity::compact, "Compact"), densityRow(StatDensity::regular, "Regular"),
            densityRow(StatDensity::prominent, "Prominent")});
}

GalleryEntry trendsSheet()
{
    // Takes the content by value, so the constants below stay as they are and the copy alone gets
    // the trend.
    const auto withTrend = [](std::optional<StatTrend> trend, StatCardContent content) {
        content.trend = trend;
        return content;
    };
    const StatCardContent load{.title = QStringLiteral("Added neck load"),
        .value = QStringLiteral("+3 kg"),
        .caption = QStringLiteral("Peak this week"),
        .systemImage = QStringLiteral("scalemass"),
        .accent = Color::loadIndigo};
    const StatCardContent streak{.title = QStringLiteral("Streak"),
        .value = QStringLiteral("6 days"),
        .caption = QStringLiteral("Keep it going"),
        .systemImage = QStringLiteral("flame.fill"),
        .accent = Color::streakAmber};
    return sheet("trends",
        {{{QStringLiteral("Up"),
              withTrend(StatTrend::up, uprightCard(StatDensity::regular, QStringLiteral("This week")))},
            {QStringLiteral("Down"), withTrend(StatTrend::down, load)},
            {QStringLiteral("Flat"), withTrend(StatTrend::flat, streak)},
            {QStringLiteral("No trend, no symbol"),
                StatCardContent{.title = QStringLiteral("Sessions"), .value = QStringLiteral("14")}}}});
}

GalleryEntry hoveredSheet()
{
    const StatCardContent content = uprightCard(StatDensity::regular, QStringLiteral("Best day this week"));
    // Copied from the teal card and changed in accent and symbol alone, so the two hovered cards
    // differ in nothing else.
    StatCardContent indigo = content;
    indigo.accent = Color::loadIndigo;
    indigo.systemImage = QStringLiteral("scalemass");
    return sheet("hovered",
        {{{QStringLiteral("Resting"), content}, {QStringLiteral("Hovered, teal"), content, true},
            {QStringLiteral("Hovered, indigo"), indigo, true}}});
}

GalleryEntry longValueSheet()
{
    StatCardContent shrinking = uprightCard(StatDensity::regular, QStringLiteral("Monitored today"));
    shrinking.value = QStringLiteral("12 h 45 min");
    shrinking.trend = std::nullopt;
    shrinking.systemImage = QStringLiteral("clock");
    // Copied after the trend and symbol were changed, so just the longer value sets this card
    // apart. `prominent` below relies on the same order, while `longTitle` starts from a new
    // upright card and keeps its trend.
    StatCardContent elided = shrinking;
    elided.value = QStringLiteral("12 h 45 min 30 s of 16 h");
    StatCardContent longTitle = uprightCard(StatDensity::regular, QStringLiteral("Since Monday"));
    longTitle.title = QStringLiteral("Longest upright stretch this week");
    StatCardContent prominent = shrinking;
    prominent.density = StatDensity::prominent;
    return sheet("long-value",
        {{{QStringLiteral("Shrinking value"), shrinking}, {QStringLiteral("Half size, then elided"), elided},
            {QStringLiteral("Long title"), longTitle}, {QStringLiteral("Prominent, shrinking"), prominent}}});
}

} // namespace

void addStatCardEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(densitiesSheet());
    entries.push_back(trendsSheet());
    entries.push_back(hoveredSheet());
    entries.push_back(longValueSheet());
}

} // namespace stelvane
