/*
 * Checks how many columns fit a given width and how wide they come out, first through the plain
 * function and then through the layout that applies it to real widgets. The table covers the edges
 * of the arithmetic: an exact fit, the cap, rounding, and widths too small for one column. The
 * layout test reuses the 599 width from that table, so its expected geometry rests on the same
 * track.
 */
#include "app/ui_kit/AdaptiveGrid.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

constexpr AdaptiveGridColumn capped{.minimum = 180, .maximum = 296, .spacing = 16};
constexpr AdaptiveGridColumn open{.minimum = 240, .maximum = std::nullopt, .spacing = 16};

// A tile that asks for its height at its width, as wrapped text does.
class Tile final : public QWidget {
public:
    QSize sizeHint() const override { return {100, 60}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width < 200 ? 90 : 60; }
};

} // namespace

TEST(AdaptiveGrid, AsManyColumnsAsFitNoneNarrowerThanTheMinimumOrWiderThanTheMaximum)
{
    // A column needs 180 plus a gap of 16, with no gap after the last: two need 376, so 370 still
    // gives one, capped at 296. At 599 three fit, each (599 - 32) / 3 = 189. At 1700 eight share
    // 1588, which is 198.5 each, and the fraction is dropped.
    const struct {
        const char* name;
        AdaptiveGridColumn column;
        int width;
        AdaptiveGridTrack track;
    } rows[] = {
        {"one capped column in a width between the maximum and two columns", capped, 370, {1, 296}},
        {"two columns share the width", capped, 376, {2, 180}},
        {"the detail column of the smallest window", capped, 599, {3, 189}},
        {"a wide window adds columns rather than widening them", capped, 1700, {8, 198}},
        {"no maximum: one column takes the whole width", open, 495, {1, 495}},
        {"no maximum: three columns", open, 780, {3, 249}},
        {"narrower than the minimum keeps one column at the minimum", open, 200, {1, 240}},
        {"no width at all", open, 0, {1, 240}},
        {"a negative width", capped, -40, {1, 180}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(adaptiveGridTrack(row.column, row.width), row.track);
    }
}

TEST(AdaptiveGrid, TheLayoutPlacesRowsAsTallAsTheirTallestTile)
{
    QWidget host;
    auto* grid = new AdaptiveGridLayout(capped, &host);
    QList<Tile*> tiles;
    for (int i = 0; i < 5; ++i) {
        tiles.append(new Tile);
        grid->addWidget(tiles.last());
    }
    // Three columns of 189 in 599: tiles below 200 wide are 90 tall; two rows and one gap.
    EXPECT_EQ(grid->heightForWidth(599), 90 + 16 + 90);
    host.resize(599, grid->heightForWidth(599));
    // The host is never shown, so the test runs the layout pass itself before reading any
    // geometry.
    grid->activate();
    EXPECT_EQ(grid->track(), (AdaptiveGridTrack{3, 189}));
    EXPECT_EQ(tiles[2]->geometry(), QRect(2 * (189 + 16), 0, 189, 90));
    EXPECT_EQ(tiles[3]->geometry(), QRect(0, 106, 189, 90));

    // Hidden tiles take no place; centred columns share what is left over on both sides.
    tiles[0]->hide();
    grid->setCentred(true);
    host.resize(370, 400);
    grid->activate();
    EXPECT_EQ(tiles[1]->geometry(), QRect((370 - 296) / 2, 0, 296, 60));
    // Four tiles are left, each 60 tall because the single column is 296 wide.
    EXPECT_EQ(grid->heightForWidth(370), 4 * 60 + 3 * 16);
}
