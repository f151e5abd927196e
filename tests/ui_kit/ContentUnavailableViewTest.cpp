/*
 * Checks the placeholder made of a symbol, a title and a description, first as a computed layout
 * and then as a painted widget. The layout is worked out for a wide and a narrow width, and those
 * results then serve as the expected height and symbol position of the view.
 */
#include "app/ui_kit/ContentUnavailableView.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/Color.h"
#include "tests/ui_kit/RenderSupport.h"

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

const ContentUnavailableContent content{
    .symbol = QStringLiteral("clock.badge.questionmark"),
    .title = QStringLiteral("No recent session"),
    .description = QStringLiteral("Finish a monitoring session to see its summary here."),
};

TEST(ContentUnavailableView, PartsAreCentredAndTheDescriptionWrapsUncut)
{
    const ContentUnavailableLayout wide = contentUnavailableLayout(content, 420);
    EXPECT_DOUBLE_EQ(wide.symbol.center().x(), 210);
    EXPECT_DOUBLE_EQ(wide.title.center().x(), 210);
    EXPECT_DOUBLE_EQ(wide.description.center().x(), 210);
    EXPECT_LT(wide.symbol.bottom(), wide.title.top());
    EXPECT_LT(wide.title.bottom(), wide.description.top());
    EXPECT_EQ(wide.descriptionText.lineCount(), 1);

    // Narrow: more lines, all of them inside the box.
    const ContentUnavailableLayout narrow = contentUnavailableLayout(content, 180);
    EXPECT_GT(narrow.descriptionText.lineCount(), 1);
    EXPECT_GE(narrow.description.height(), narrow.descriptionText.size().height());
    EXPECT_DOUBLE_EQ(narrow.size.height(), narrow.description.bottom());
    EXPECT_GT(narrow.size.height(), wide.size.height());

    KitEnvironment kit;
    ContentUnavailableView view(kit, content);
    // Rounded up, because a widget's height is a whole number and rounding down could cut the last
    // line.
    EXPECT_EQ(view.heightForWidth(180), static_cast<int>(std::ceil(narrow.size.height())));

    // Drawn centred in a larger frame: the symbol in the secondary colour, nothing at the edges.
    view.resize(420, 220);
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QImage image = test::renderOnClear(view, scheme);
        // The view is taller than its parts, so half of the spare height lies above them. The
        // layout counts from its own top and has to be moved down by this much to match the image.
        const qreal top = (220 - wide.size.height()) / 2;
        const QRect symbol = wide.symbol.translated(0, top).toAlignedRect();
        const QColor ink = Color::secondaryLabel.resolved(scheme);
        EXPECT_GT(test::countPixels(image, test::opaque(ink), symbol), 20);
        const auto drawn = [](QRgb pixel) { return qAlpha(pixel) > 0; };
        // One row less than the free space, as top may be fractional and the first drawn row may
        // be only partly covered.
        EXPECT_EQ(test::countPixels(image, drawn, QRect(0, 0, 420, static_cast<int>(top) - 1)), 0);
        EXPECT_EQ(test::countPixels(image, drawn, QRect(0, 0, 15, 220)), 0);
    }
}

} // namespace
