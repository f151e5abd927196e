/*
 * Checks the stat card at three depths: the accessible text built from its content, the layout
 * computed from content and a width, and the live widget's hover border and trend arrow. The tests
 * start from card(), which gives the same short texts, and change the fields they are about. Text
 * widths are measured with the card's own fonts at run time, so no pixel width of a text is
 * written down. In the widget tests an animated change starts at its old value and is brought to
 * its end by finishTransition, while reduce motion makes it land without that call.
 */
#include "app/ui_kit/StatCard.h"
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/TypeRamp.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

// The caption is optional rather than a plain string because a missing caption and an empty one
// give different results below.
StatCardContent card(StatDensity density, std::optional<QString> caption = std::nullopt)
{
    // Designated initialisers must follow the order of the declaration. The trend is not named
    // here, so it takes its default, and tests that need an arrow set it afterwards.
    return StatCardContent{.title = QStringLiteral("Upright"),
        .value = QStringLiteral("72%"),
        .caption = std::move(caption),
        .systemImage = QStringLiteral("figure.seated.side"),
        .density = density};
}

// Measures in fractions of a pixel, since rounding to whole pixels could turn a text that just
// fits into one that does not.
qreal advance(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// The card width that leaves `contentWidth` for the value and the caption.
qreal cardWidthFor(qreal contentWidth, StatDensity density)
{
    // The widget is wider than its visible surface: the shadow's room lies outside it on both
    // sides and the padding inside it on both sides. At regular density the padding adds 2 × 14 =
    // 28.
    const QMargins shadow = cardShadowMargins();
    return contentWidth + 2 * statCardPadding(density) + shadow.left() + shadow.right();
}

} // namespace

TEST(StatCardLook, AccessibilityJoinsThePresentItems)
{
    struct Row {
        std::optional<QString> caption;
        std::optional<StatTrend> trend;
        const char* value;
    };
    // The value comes first, then the caption, then the trend phrase, joined by a comma and a
    // space. A missing part takes its separator with it, as the second and third rows show.
    const Row rows[] = {
        {QStringLiteral("Best this week"), StatTrend::up, "72%, Best this week, up from last period"},
        {std::nullopt, std::nullopt, "72%"}, {std::nullopt, StatTrend::down, "72%, down from last period"},
        {QStringLiteral("3 sessions"), StatTrend::flat, "72%, 3 sessions, unchanged from last period"},
        {QStringLiteral(""), std::nullopt, "72%, "}, // an empty caption is still a caption
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        StatCardContent content = card(StatDensity::regular, row.caption);
        content.trend = row.trend;
        // The title becomes the name and the joined text the value. The extra parentheses keep the
        // macro from splitting the braced initialiser at its comma.
        EXPECT_EQ(statCardAccessibleText(content),
            (AccessibleText{.name = QStringLiteral("Upright"), .value = QString::fromUtf8(row.value)}));
    }
}

class StatCardTest : public ::testing::Test {
protected:
    // Declared in the fixture so that it outlives the cards, which are locals of the test bodies.
    // Each test gets its own fixture object, and with it its own kit.
    KitEnvironment kit;
};

TEST_F(StatCardTest, IsOneElementWhoseArrowIsNotReadOnItsOwn)
{
    StatCardContent content = card(StatDensity::regular, QStringLiteral("Best this week"));
    content.trend = StatTrend::up;
    StatCard tile(kit, content);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&tile);
    // Stops the test here on null, because the next lines dereference the pointer.
    ASSERT_NE(element, nullptr);
    // With no children, the arrow cannot be reached as an element of its own; its meaning is
    // carried by the value text.
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Upright"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("72%, Best this week, up from last period"));

    // The interface obtained earlier is asked again after the change, so its value has to follow
    // the card's current content.
    content.trend = std::nullopt;
    content.caption = std::nullopt;
    tile.setContent(content);
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("72%"));
}

TEST_F(StatCardTest, DensitiesAndTheCaptionLineSetTheHeight)
{
    struct Row {
        StatDensity density;
        int padding;
        qreal valueSize;
        bool keepsCaptionLine;
    };
    const Row rows[] = {
        {StatDensity::compact, 10, 17, false},
        {StatDensity::regular, 14, 24, true},
        {StatDensity::prominent, 18, 34, true},
    };
    // What a card gains from its caption line: a gap of 6 and the height of one line in the
    // caption font.
    const qreal captionLine = 6 + QFontMetricsF(TypeRamp::font(TextStyle::caption2)).height();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.padding);
        EXPECT_EQ(statCardPadding(row.density), row.padding);
        EXPECT_DOUBLE_EQ(TypeRamp::designSizeOf(statCardValueFont(row.density)), row.valueSize);

        const StatCard with(kit, card(row.density, QStringLiteral("Best this week")));
        const StatCard without(kit, card(row.density));
        // Both layouts use the same width of 200, so a difference in height can come from the
        // caption alone.
        const StatCardLayout withLayout = statCardLayout(with.content(), 200);
        const StatCardLayout withoutLayout = statCardLayout(without.content(), 200);
        if (row.keepsCaptionLine) {
            EXPECT_EQ(without.sizeHint().height(), with.sizeHint().height());
            ASSERT_TRUE(withoutLayout.caption);
            // The kept line holds a single space, which gives it a line's height while showing
            // nothing. A card without a caption thus stays as tall as one with it.
            EXPECT_EQ(withoutLayout.captionText, QStringLiteral(" "));
        } else {
            EXPECT_DOUBLE_EQ(withoutLayout.size.height(), withLayout.size.height() - captionLine);
            // A size hint is in whole pixels, so the exact difference is checked on the layout
            // above and only the direction here.
            EXPECT_LT(without.sizeHint().height(), with.sizeHint().height());
            EXPECT_FALSE(withoutLayout.caption);
        }
        // The surface is inset by the shadow's room; the content by the padding.
        EXPECT_DOUBLE_EQ(withLayout.value.left() - withLayout.surface.left(), row.padding);
    }
}

TEST_F(StatCardTest, ValueShrinksToHalfAndTitleTo085BeforeEliding)
{
    const QString longValue = QStringLiteral("12 h 45 min 30 s");
    const QString longTitle = QStringLiteral("Longest upright stretch today");
    const QFont valueFont = statCardValueFont(StatDensity::regular);
    const qreal valueWidth = advance(valueFont, longValue);

    struct Row {
        const char* name;
        qreal share; // of the value's natural width the card leaves it
        bool shrinks;
        bool elided;
    };
    // The shares lie on both sides of the two limits: 1.05 leaves room to spare, 0.7 is met by a
    // smaller font, and 0.4 needs a scale below the minimum, so the scale stops there and the text
    // is cut.
    const Row rows[] = {
        {"fits", 1.05, false, false},
        {"shrinks", 0.7, true, false},
        {"elided at half", 0.4, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StatCardContent content = card(StatDensity::regular);
        content.value = longValue;
        const qreal room = valueWidth * row.share;
        const StatCardLayout layout = statCardLayout(content, cardWidthFor(room, StatDensity::regular));
        EXPECT_EQ(layout.valueText.scale < 1, row.shrinks);
        EXPECT_EQ(layout.valueText.text != longValue, row.elided);
        if (row.elided) {
            EXPECT_DOUBLE_EQ(layout.valueText.scale, statCardValueMinimumScale);
            EXPECT_TRUE(layout.valueText.text.endsWith(QChar(0x2026)));
        } else if (row.shrinks) {
            EXPECT_GT(layout.valueText.scale, statCardValueMinimumScale);
        }
        // The returned font already carries the scale, so measuring with it gives the drawn width.
        // This must hold in all three rows, the cut one included.
        EXPECT_LE(advance(layout.valueText.font, layout.valueText.text), room);
    }

    // The title stops at 0.85: a width that the value's half would fit still elides it.
    StatCardContent titled = card(StatDensity::regular);
    titled.title = longTitle;
    const StatCardLayout narrow = statCardLayout(titled, 150);
    EXPECT_DOUBLE_EQ(narrow.titleText.scale, statCardTitleMinimumScale);
    EXPECT_TRUE(narrow.titleText.text.endsWith(QChar(0x2026)));
    EXPECT_LE(advance(narrow.titleText.font, narrow.titleText.text), narrow.title.width());
    const StatCardLayout wide = statCardLayout(titled, 400);
    EXPECT_EQ(wide.titleText.text, longTitle);
    EXPECT_DOUBLE_EQ(wide.titleText.scale, 1);
}

TEST_F(StatCardTest, AtItsFittingWidthEveryTextShowsWholeAndAPointLessCutsTheWidest)
{
    // Each row's longest line is a different one, with and without the symbol and the arrow.
    struct Row {
        const char* name;
        StatCardContent content;
        const char* widest; // "title", "value" or "caption"
    };
    StatCardContent longTitle = card(StatDensity::compact, QStringLiteral("18%"));
    longTitle.title = QStringLiteral("Time looking down");
    longTitle.trend = StatTrend::up;
    StatCardContent longValue = card(StatDensity::prominent);
    longValue.value = QStringLiteral("12 h 45 min 30 s");
    StatCardContent longCaption = card(StatDensity::regular, QStringLiteral("+~34 lb above neutral"));
    longCaption.systemImage.reset();
    // The compact row has a caption and the prominent one keeps its empty line, so a missing
    // caption can be expected as a single space in all three rows.
    const Row rows[] = {
        {"title", longTitle, "title"},
        {"value", longValue, "value"},
        {"caption", longCaption, "caption"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const StatCardContent& content = row.content;
        // The fitting width already counts on the smallest permitted scale. Otherwise the title or
        // value could still shrink at one point less instead of being cut.
        const qreal width = statCardFittingWidth(content);
        const StatCardLayout fitting = statCardLayout(content, width);
        EXPECT_EQ(fitting.titleText.text, content.title);
        EXPECT_EQ(fitting.valueText.text, content.value);
        EXPECT_EQ(fitting.captionText, content.caption.value_or(QStringLiteral(" ")));

        const StatCardLayout narrower = statCardLayout(content, width - 1);
        const QString widest = QString::fromLatin1(row.widest);
        // Compares two booleans, so each line also proves that a text other than the widest is
        // still whole.
        EXPECT_EQ(narrower.titleText.text != content.title, widest == u"title");
        EXPECT_EQ(narrower.valueText.text != content.value, widest == u"value");
        EXPECT_EQ(narrower.captionText != content.caption.value_or(QStringLiteral(" ")), widest == u"caption");
    }
}

TEST_F(StatCardTest, HoverBorderEasesInOrShowsAtOnceUnderReduceMotion)
{
    StatCard tile(kit, card(StatDensity::regular, QStringLiteral("Best this week")));
    // The same width of 200 is used for the layout further down, so its coordinates match the
    // rendered card.
    tile.resize(200, tile.sizeHint().height());
    const QPointF centre(100, 20);
    QEnterEvent enter(centre, centre, centre);
    QEvent leave(QEvent::Leave);

    QApplication::sendEvent(&tile, &enter);
    EXPECT_TRUE(tile.isHovering());
    // The hover state changes at once, but no time has passed for the border, which still stands
    // at its starting opacity.
    EXPECT_DOUBLE_EQ(tile.shownBorderOpacity(), 0);
    tile.finishTransition();
    EXPECT_DOUBLE_EQ(tile.shownBorderOpacity(), 0.35);
    QApplication::sendEvent(&tile, &leave);
    EXPECT_DOUBLE_EQ(tile.shownBorderOpacity(), 0.35);
    tile.finishTransition();
    EXPECT_DOUBLE_EQ(tile.shownBorderOpacity(), 0);

    // From here on finishTransition is not called: the opacity has to be right straight after each
    // event.
    kit.reduceMotion().setOn(true);
    const QImage plain = test::renderOnClear(tile, ColorScheme::light);
    QApplication::sendEvent(&tile, &enter);
    EXPECT_DOUBLE_EQ(tile.shownBorderOpacity(), 0.35);
    const QImage hovered = test::renderOnClear(tile, ColorScheme::light);
    // Halfway down the surface's left edge the accent now shows over the card.
    const StatCardLayout layout = statCardLayout(tile.content(), 200);
    const QPoint edge(static_cast<int>(layout.surface.left()), static_cast<int>(layout.surface.center().y()));
    const QColor teal = Color::accentTeal.resolved(ColorScheme::light);
    // The sum of the three channel differences, 0 for the same colour and 765 at most. Alpha is
    // left out.
    const auto distance = [&teal](QColor colour) {
        return std::abs(colour.red() - teal.red()) + std::abs(colour.green() - teal.green())
            + std::abs(colour.blue() - teal.blue());
    };
    // The hovered edge must be closer to the accent by more than 60: if the plain edge is 300
    // away, the hovered one must be under 240.
    EXPECT_LT(distance(hovered.pixelColor(edge)) + 60, distance(plain.pixelColor(edge)));
    // Three pixels further in nothing has changed, so the hover draws a thin border and no tint
    // over the surface.
    EXPECT_EQ(hovered.pixelColor(edge + QPoint(3, 0)), plain.pixelColor(edge + QPoint(3, 0)));
    QApplication::sendEvent(&tile, &leave);
    EXPECT_DOUBLE_EQ(tile.shownBorderOpacity(), 0);
}

TEST_F(StatCardTest, TrendArrowFadesWithTheTrend)
{
    StatCardContent content = card(StatDensity::compact);
    StatCard tile(kit, content);
    // A card created without a trend starts with the arrow hidden and needs no transition to get
    // there.
    EXPECT_DOUBLE_EQ(tile.shownTrendOpacity(), 0);
    content.trend = StatTrend::down;
    tile.setContent(content);
    tile.finishTransition();
    EXPECT_DOUBLE_EQ(tile.shownTrendOpacity(), 1);

    kit.reduceMotion().setOn(true);
    content.trend = std::nullopt;
    tile.setContent(content);
    EXPECT_DOUBLE_EQ(tile.shownTrendOpacity(), 0);
}
