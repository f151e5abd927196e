/*
 * Follows the series chart from numbers to pixels. The scale tests pin the rounding of axis ranges
 * and tick texts; the geometry tests pass content and a size to postureSeriesGeometry and inspect
 * the paths, marks and domains it returns; the widget tests cover accessibility, repainting and
 * drawn colours. The helpers build content and turn painter paths back into plain points. The
 * caching tests read a build counter after a first render and compare later counts with it, so the
 * order of their renders matters.
 */
#include "app/ui_kit/PostureSeriesChart.h"
#include "app/ui_kit/ChartScale.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace stelvane;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();
const QSizeF chartSize(860, 130);

// Fills in the texts and leaves the domain, ticks, neutral rule and accessibility fields at their
// defaults, so that a test sets just what it is about.
PostureSeriesChartContent chartOf(std::vector<PostureSeriesPoint> points)
{
    return PostureSeriesChartContent{.title = QStringLiteral("Head position"),
        .caption = QStringLiteral("Forward tilt over time, in degrees."),
        .yAxisLabel = QStringLiteral("Degrees"),
        .xAxisLabel = QStringLiteral("Time of day"),
        .points = std::move(points)};
}

// The first and last ticks share a label but not a value, so a mark can be told apart by its value
// alone.
std::vector<PostureSeriesAxisTick> sixHourTicks()
{
    return {{0, QStringLiteral("12 AM")}, {6, QStringLiteral("6 AM")}, {12, QStringLiteral("12 PM")},
        {18, QStringLiteral("6 PM")}, {24, QStringLiteral("12 AM")}};
}

PostureSeriesPoint p(const char* key, double x, double y)
{
    return {QString::fromUtf8(key), x, y};
}

bool isFinite(QPointF point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

bool allFinite(const QPainterPath& path)
{
    // Control points are elements too, so a curve with finite ends but a NaN handle is caught. An
    // empty path passes.
    for (int i = 0; i < path.elementCount(); ++i) {
        if (!isFinite(path.elementAt(i))) {
            return false;
        }
    }
    return true;
}

// The points a spline path passes through: its start and the end of every cubic.
std::vector<QPointF> knots(const QPainterPath& path)
{
    std::vector<QPointF> result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        // QPainterPath stores a cubic as one CurveTo element followed by two data elements, the
        // second control point and then the end. The end is thus the data element with no other
        // data element after it. In a path of a start and two cubics, elements 0, 3 and 6 are the
        // knots.
        const bool endsCurve = element.type == QPainterPath::CurveToDataElement
            && (i + 1 == path.elementCount() || path.elementAt(i + 1).type != QPainterPath::CurveToDataElement);
        if (element.isMoveTo() || endsCurve) {
            result.emplace_back(element);
        }
    }
    return result;
}

// Scale positions grow upwards from the lower end of the domain, while widget y grows downwards,
// so the position is taken off the plot's bottom edge.
qreal plotY(const PostureSeriesGeometry& geometry, double y)
{
    return geometry.plot.bottom() - geometry.y.position(y, geometry.plot.height());
}

} // namespace

TEST(ChartScale, RoundStepsCoverTheRange)
{
    struct Row {
        const char* name;
        double low;
        double high;
        int target;
        ChartRange domain;
        std::vector<double> ticks;
        int decimals;
    };
    // The expected steps are the width divided by the target, rounded up to 1, 2, 5 or 10 times a
    // power of ten: 27 / 3 = 9 becomes 10, and 9.3 / 9 = 1.03 becomes 2. The target is therefore
    // no exact tick count. A range without width is widened to both sides, swapped ends are put in
    // order, and NaN falls back to 0 to 1.
    const std::vector<Row> rows = {
        {"tilts", 0, 27, 3, {0, 30}, {0, 10, 20, 30}, 0},
        {"negative tilts", -18, 0, 3, {-20, 0}, {-20, -10, 0}, 0},
        {"small loads", 0, 1.3, 3, {0, 1.5}, {0, 0.5, 1, 1.5}, 1},
        {"hours", 8.2, 17.5, 9, {8, 18}, {8, 10, 12, 14, 16, 18}, 0},
        {"no width", 0, 0, 3, {-1, 1}, {-1, 0, 1}, 0},
        {"one value", 40, 40, 2, {20, 60}, {20, 40, 60}, 0},
        {"ends swapped", 10, 0, 2, {0, 10}, {0, 5, 10}, 0},
        {"not a number", notANumber, 3, 2, {0, 1}, {0, 0.5, 1}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ChartScale scale = niceChartScale(row.low, row.high, row.target);
        EXPECT_EQ(scale.domain, row.domain);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(scale.ticks.size(), row.ticks.size());
        for (std::size_t i = 0; i < row.ticks.size(); ++i) {
            EXPECT_NEAR(scale.ticks[i], row.ticks[i], 1e-12);
        }
        EXPECT_EQ(scale.decimals, row.decimals);
    }
    // Ends near the limits of a double still give finite ticks and positions.
    const ChartScale huge = niceChartScale(-1e308, 1.7e308, 4);
    // The width here is 2.7e308, more than a double can hold, so a plain upper minus lower would
    // be infinite and spoil each tick and position derived from it.
    for (const double tick : huge.ticks) {
        EXPECT_TRUE(std::isfinite(tick));
        EXPECT_TRUE(std::isfinite(huge.position(tick, 100)));
    }
    EXPECT_DOUBLE_EQ(huge.position(huge.domain.upper, 100), 100);
}

TEST(ChartScale, TickTexts)
{
    struct Row {
        double value;
        int decimals;
        const char* text;
    };
    // Covers the sign of zero, both stored and reached by rounding, the change to exponent form
    // for very large values, and NaN, which gives an empty text.
    const Row rows[] = {
        {-10, 0, "-10"},
        {0.5, 1, "0.5"},
        {-0.0, 0, "0"},
        {-0.001, 1, "0.0"}, // rounds to zero: no sign
        {1234567, 0, "1234567"}, // no grouping, in any locale
        {2e20, 0, "2e+20"},
        {notANumber, 0, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(chartTickText(row.value, row.decimals), QString::fromUtf8(row.text)) << row.value;
    }
}

TEST(PostureSeriesGeometry, NoPointsLeavesOnlyTheRule)
{
    PostureSeriesChartContent content = chartOf({});
    content.showsNeutralRule = true;
    const PostureSeriesGeometry geometry = postureSeriesGeometry(content, chartSize);
    EXPECT_TRUE(geometry.series.empty());
    // The rule's y is an optional, so it must be known to hold a value before the lines below
    // dereference it. With no data the y range still has to include 0, or the rule would lie
    // outside the plot.
    ASSERT_TRUE(geometry.neutralRuleY);
    EXPECT_GE(*geometry.neutralRuleY, geometry.plot.top());
    EXPECT_LE(*geometry.neutralRuleY, geometry.plot.bottom());

    content.showsNeutralRule = false;
    EXPECT_FALSE(postureSeriesGeometry(content, chartSize).neutralRuleY);
}

TEST(PostureSeriesGeometry, TwoKeysGiveTwoSeparateUnstackedSeries)
{
    // Interleaved in the array, as two sessions' points may come; each key keeps its order.
    const PostureSeriesChartContent content
        = chartOf({p("a", 1, 10), p("b", 5, 10), p("a", 2, 20), p("b", 6, 10), p("a", 3, 10), p("b", 7, 10)});
    const PostureSeriesGeometry geometry = postureSeriesGeometry(content, chartSize);
    ASSERT_EQ(geometry.series.size(), 2u);
    EXPECT_EQ(geometry.series[0].key, QStringLiteral("a"));
    EXPECT_EQ(geometry.series[1].key, QStringLiteral("b"));
    // The values are all positive, so the lowest edge of each area should be this line. Stacking
    // would have lifted the base of b onto the values of a.
    const qreal zeroY = plotY(geometry, 0);
    for (const PostureSeriesShape& shape : geometry.series) {
        EXPECT_EQ(shape.points.size(), 3u);
        // Each area closes on y = 0 beneath its own line, not on the series before it.
        EXPECT_DOUBLE_EQ(shape.area.boundingRect().bottom(), zeroY);
    }
    // Unstacked: b's 10 sits where a's 10 sits, not on top of a's values.
    EXPECT_DOUBLE_EQ(geometry.series[1].points[0].y(), plotY(geometry, 10));
    EXPECT_DOUBLE_EQ(geometry.series[1].points[0].y(), geometry.series[0].points[0].y());
    // Separate: a's line ends at its own last point, before b begins.
    EXPECT_LT(geometry.series[0].line.boundingRect().right(), geometry.series[1].line.boundingRect().left());
}

TEST(PostureSeriesGeometry, FixedDomainAppliesOnlyWithTicks)
{
    PostureSeriesChartContent content = chartOf({p("a", 8.2, 5), p("a", 12, 14), p("a", 17.5, 9)});
    // The data spans only 8.2 to 17.5, so a result of 0 to 24 can come from nothing but the fixed
    // domain.
    content.xDomain = ChartRange{0, 24};
    content.xAxisTicks = sixHourTicks();
    const PostureSeriesGeometry fixed = postureSeriesGeometry(content, chartSize);
    EXPECT_EQ(fixed.x.domain, (ChartRange{0, 24}));
    ASSERT_EQ(fixed.xMarks.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fixed.xMarks[i].value, content.xAxisTicks[i].value);
        EXPECT_EQ(fixed.xMarks[i].label, content.xAxisTicks[i].label);
        EXPECT_FALSE(fixed.xMarks[i].labelRect.isEmpty());
    }
    // The ticks at 0 and 24 are the ends of the domain and so must fall on the plot's edges.
    EXPECT_DOUBLE_EQ(fixed.xMarks.front().position, fixed.plot.left());
    EXPECT_DOUBLE_EQ(fixed.xMarks.back().position, fixed.plot.right());

    // The same domain without ticks is not applied: the axis follows the data.
    const std::vector<PostureSeriesAxisTick> noTicks;
    // Each pair lacks one thing the fixed axis needs: ticks, a domain, a domain with width, or
    // finite ends. The pairs hold copies made before the first pass, so the body can overwrite the
    // content without changing the cases still to come.
    for (const auto& [domain, ticks] :
        {std::pair{content.xDomain, noTicks}, std::pair{std::optional<ChartRange>(), content.xAxisTicks},
            std::pair{std::optional<ChartRange>(ChartRange{5, 5}), content.xAxisTicks},
            std::pair{std::optional<ChartRange>(ChartRange{0, infinite}), content.xAxisTicks}}) {
        content.xDomain = domain;
        content.xAxisTicks = ticks;
        const PostureSeriesGeometry automatic = postureSeriesGeometry(content, chartSize);
        EXPECT_NE(automatic.x.domain, (ChartRange{0, 24}));
        // The bounds are loose on purpose: they only show that the axis hugs 8.2 to 17.5. The
        // first label, 8, is the rounded start of that data.
        EXPECT_GE(automatic.x.domain.lower, 5);
        EXPECT_LE(automatic.x.domain.upper, 20);
        EXPECT_EQ(automatic.xMarks.front().label, QStringLiteral("8"));
    }
}

TEST(PostureSeriesGeometry, TickLabelsNeedExactlyEqualValues)
{
    // Two ticks at 12 show that the first match wins. A value off by 0.0000001 finds no label, and
    // neither does NaN, which equals nothing.
    const std::vector<PostureSeriesAxisTick> ticks
        = {{6.0, QStringLiteral("6 AM")}, {12, QStringLiteral("noon")}, {12, QStringLiteral("later noon")}};
    EXPECT_EQ(postureSeriesTickLabel(ticks, 6.0), QStringLiteral("6 AM"));
    EXPECT_EQ(postureSeriesTickLabel(ticks, 6.0000001), QString());
    EXPECT_EQ(postureSeriesTickLabel(ticks, 12), QStringLiteral("noon"));
    EXPECT_EQ(postureSeriesTickLabel(ticks, notANumber), QString());

    // Ticks outside the domain or not a number mark nothing; repeated values mark once.
    PostureSeriesChartContent content = chartOf({});
    content.xDomain = ChartRange{0, 24};
    content.xAxisTicks = {{6, QStringLiteral("6 AM")}, {6, QStringLiteral("again")}, {30, QStringLiteral("late")},
        {notANumber, QStringLiteral("none")}};
    const PostureSeriesGeometry geometry = postureSeriesGeometry(content, chartSize);
    // Of the four ticks only the first 6 is left: the second repeats it, 30 lies beyond the
    // domain's end at 24, and NaN has no place on the axis. There are no points, so the marks owe
    // nothing to the data.
    ASSERT_EQ(geometry.xMarks.size(), 1u);
    EXPECT_EQ(geometry.xMarks[0].label, QStringLiteral("6 AM"));
}

TEST(PostureSeriesGeometry, CurvePassesThroughEveryPointInOrder)
{
    std::vector<PostureSeriesPoint> points;
    for (int i = 0; i < 40; ++i) {
        // Every seventh point is raised by 20 above the sine, which gives the sharp peaks where a
        // smoothed curve would most easily miss its points.
        points.push_back({QStringLiteral("session"), i * 0.25, 12 * std::sin(i * 0.7) + (i % 7 == 0 ? 20 : 0)});
    }
    const PostureSeriesGeometry geometry = postureSeriesGeometry(chartOf(points), chartSize);
    ASSERT_EQ(geometry.series.size(), 1u);
    const std::vector<QPointF> through = knots(geometry.series[0].line);
    // The curve must have exactly one knot for each of the 40 points. The comparison by index
    // below relies on it.
    ASSERT_EQ(through.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(
            through[i].x(), geometry.plot.left() + geometry.x.position(points[i].x, geometry.plot.width()), 1e-9);
        EXPECT_NEAR(through[i].y(), plotY(geometry, points[i].y), 1e-9);
    }
    // The drawn segments join end to end and reach every point in turn.
    const std::vector<QLineF>& segments = geometry.series[0].lineSegments;
    ASSERT_FALSE(segments.empty());
    // Starts at 1 because the first point is checked on its own below. A curve may be split into
    // many segments, so points are not matched by segment index; next moves on only when a segment
    // ends on the point awaited, and reaches 40 only if all were met in order.
    std::size_t next = 1;
    EXPECT_NEAR(QLineF(segments.front().p1(), through.front()).length(), 0, 1e-9);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i + 1 < segments.size()) {
            EXPECT_EQ(segments[i].p2(), segments[i + 1].p1());
        }
        if (next < through.size() && QLineF(segments[i].p2(), through[next]).length() < 1e-9) {
            ++next;
        }
    }
    EXPECT_EQ(next, through.size());
}

TEST(PostureSeriesGeometry, BadInputNeverGivesNaNGeometry)
{
    struct Row {
        const char* name;
        std::vector<PostureSeriesPoint> points;
        // How many points are left once those with a NaN or infinite coordinate are dropped.
        // Repeated points are kept, so three equal ones still count as 3.
        std::size_t drawnPoints;
        bool dot; // no length to draw
    };
    // Repeated x values give a zero distance between neighbours, which a slope would divide by.
    // The huge values are finite themselves, but their squares overflow a double. In the infinite
    // row only (1, 3) is left, so there is a dot and no segment.
    const std::vector<Row> rows = {
        {"repeated x", {p("a", 2, 1), p("a", 2, 9), p("a", 2, 4), p("a", 3, 4)}, 4, false},
        {"repeated point", {p("a", 2, 5), p("a", 2, 5), p("a", 2, 5)}, 3, true},
        {"single point", {p("a", 2, 5)}, 1, true},
        {"NaN point", {p("a", 1, 3), p("a", notANumber, 4), p("a", 2, notANumber), p("a", 3, 5)}, 2, false},
        {"infinite point", {p("a", 1, 3), p("a", infinite, 4), p("a", 2, -infinite)}, 1, true},
        {"huge values", {p("a", -1e300, 1e300), p("a", 0, -1e300), p("a", 1e300, 1e-300)}, 3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row runs with the automatic axis and with the fixed one of 0 to 24. The fixed one
        // puts the huge x values far outside the plot, yet the expected count stays 3: points are
        // dropped for not being finite, not for lying outside.
        for (const bool fixed : {false, true}) {
            PostureSeriesChartContent content = chartOf(row.points);
            content.showsNeutralRule = true;
            if (fixed) {
                content.xDomain = ChartRange{0, 24};
                content.xAxisTicks = sixHourTicks();
            }
            const PostureSeriesGeometry geometry = postureSeriesGeometry(content, chartSize);
            ASSERT_EQ(geometry.series.size(), 1u);
            EXPECT_EQ(geometry.series[0].points.size(), row.drawnPoints);
            EXPECT_TRUE(allFinite(geometry.series[0].line));
            EXPECT_TRUE(allFinite(geometry.series[0].area));
            const std::vector<QLineF>& segments = geometry.series[0].lineSegments;
            EXPECT_TRUE(std::ranges::all_of(
                segments, [](const QLineF& line) { return isFinite(line.p1()) && isFinite(line.p2()); }));
            EXPECT_EQ(segments.empty(), row.dot);
            // Can be dereferenced without a check because the neutral rule was switched on above
            // for each row.
            EXPECT_TRUE(std::isfinite(*geometry.neutralRuleY));
            for (const auto* marks : {&geometry.xMarks, &geometry.yMarks}) {
                for (const ChartAxisMark& mark : *marks) {
                    EXPECT_TRUE(std::isfinite(mark.position));
                }
            }
        }
    }
}

TEST(PostureSeriesGeometry, YRangeAlwaysHoldsZero)
{
    struct Row {
        const char* name;
        std::vector<double> values;
    };
    // Data on one side of zero must stretch the range to reach it: 12 to 31 needs a lower end of 0
    // or less, -25 to -4 an upper end of 0 or more.
    const std::vector<Row> rows = {
        {"all positive", {12, 18, 31}},
        {"all negative", {-4, -12, -25}},
        {"both sides", {-7, 22}},
        {"all zero", {0, 0}},
        {"tiny loads", {0.02, 0.3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<PostureSeriesPoint> points;
        for (std::size_t i = 0; i < row.values.size(); ++i) {
            points.push_back({QStringLiteral("a"), static_cast<double>(i), row.values[i]});
        }
        const PostureSeriesGeometry geometry = postureSeriesGeometry(chartOf(points), chartSize);
        const auto [low, high] = std::ranges::minmax(row.values);
        EXPECT_LE(geometry.y.domain.lower, std::min(low, 0.0));
        EXPECT_GE(geometry.y.domain.upper, std::max(high, 0.0));
        // The all-zero row is the hard one here: its lowest and highest values are both 0, and a
        // domain of no width would leave nothing to divide by when placing points.
        EXPECT_LT(geometry.y.domain.lower, geometry.y.domain.upper);
        // Compared exactly, so the tick must be 0 itself and not a tiny remainder from adding up
        // steps.
        EXPECT_NE(std::ranges::find(geometry.y.ticks, 0.0), geometry.y.ticks.end());
        // Every y label is drawn inside the chart, none on another.
        for (std::size_t i = 1; i < geometry.yMarks.size(); ++i) {
            // A label without room has an empty rectangle and is passed over. Marks run from low
            // to high values, so each label sits above the one before it and its bottom may at
            // most touch that one's top.
            if (!geometry.yMarks[i].labelRect.isEmpty() && !geometry.yMarks[i - 1].labelRect.isEmpty()) {
                EXPECT_LE(geometry.yMarks[i].labelRect.bottom(), geometry.yMarks[i - 1].labelRect.top());
            }
        }
    }
}

TEST(PostureSeriesChart, AccessibilityIsTheSummaryOrTheTitleWithCaptionAndData)
{
    PostureSeriesChart chart(chartOf({p("a", 0, 4), p("a", 1, 8)}));
    // Fetched once and used after each setContent below, so the texts must be read from the
    // chart's current content. Qt's accessibility cache owns the interface; the test must not
    // delete it.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Chart);
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Head position"));
    EXPECT_EQ(element->text(QAccessible::Description), QStringLiteral("Forward tilt over time, in degrees."));

    // What the data says follows the caption, and stands alone without one.
    PostureSeriesChartContent described = chart.content();
    described.accessibilityDescription = QStringLiteral("Highest 8.0 degrees.");
    chart.setContent(described);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Head position"));
    EXPECT_EQ(element->text(QAccessible::Description),
        QStringLiteral("Forward tilt over time, in degrees. Highest 8.0 degrees."));
    described.caption.clear();
    chart.setContent(described);
    EXPECT_EQ(element->text(QAccessible::Description), QStringLiteral("Highest 8.0 degrees."));

    PostureSeriesChartContent summarised = chart.content();
    // A summary takes the place of the name and silences the description, even though this content
    // still carries the accessibility description set earlier.
    summarised.accessibilitySummary = QStringLiteral("Head position: 2 readings, from 4 to 8 degrees.");
    chart.setContent(summarised);
    EXPECT_EQ(element->text(QAccessible::Name), *summarised.accessibilitySummary);
    EXPECT_EQ(element->text(QAccessible::Description), QString());
}

TEST(PostureSeriesChart, PathsAreBuiltForNewDataOrSizeOnly)
{
    PostureSeriesChart chart(chartOf({p("a", 0, 4), p("a", 1, 8), p("a", 2, 3)}));
    chart.resize(860, chart.heightForWidth(860));
    test::renderOnClear(chart, ColorScheme::light);
    // Taken after a first render as a baseline, because sizing the chart may already have built
    // geometry. The checks below compare differences, never an absolute count.
    const int builds = chart.geometryBuilds();
    test::renderOnClear(chart, ColorScheme::dark);
    chart.heightForWidth(300); // a layout asking about another width
    test::renderOnClear(chart, ColorScheme::light);
    EXPECT_EQ(chart.geometryBuilds(), builds);

    chart.resize(600, chart.heightForWidth(600));
    test::renderOnClear(chart, ColorScheme::light);
    // The counts add up through the test: one build more for the new width here, and a second for
    // the added point at the end.
    EXPECT_EQ(chart.geometryBuilds(), builds + 1);

    // A new tint, summary or description moves no path.
    PostureSeriesChartContent content = chart.content();
    content.tint = Color::loadIndigo;
    content.accessibilitySummary = QStringLiteral("Three readings.");
    content.accessibilityDescription = QStringLiteral("Highest 8.0 degrees.");
    chart.setContent(content);
    test::renderOnClear(chart, ColorScheme::light);
    EXPECT_EQ(chart.geometryBuilds(), builds + 1);

    content.points.push_back(p("a", 3, 9));
    chart.setContent(content);
    test::renderOnClear(chart, ColorScheme::light);
    EXPECT_EQ(chart.geometryBuilds(), builds + 2);
}

TEST(PostureSeriesChart, DrawsTheRuleAndTheSeriesInTheTint)
{
    const auto tintPixels = [](const QImage& image, const QRect& area, ColorScheme scheme) {
        const QColor tint = Color::accentTeal.resolved(scheme);
        return test::countPixels(image, test::opaque(tint), area);
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        PostureSeriesChartContent content = chartOf({});
        content.showsNeutralRule = true;
        PostureSeriesChart chart(content);
        chart.resize(860, chart.heightForWidth(860));
        const QRectF chartRect = chart.layoutFor(860).chartRect;
        // Geometry is measured from the chart's own corner, the image from the widget's, so the
        // plot is shifted by the chart rectangle's top left before any pixels are counted.
        const QRect plot = chart.geometryFor(860).plot.translated(chartRect.topLeft()).toAlignedRect();
        const QImage empty = test::renderOnClear(chart, scheme);
        EXPECT_EQ(tintPixels(empty, plot, scheme), 0);
        // The dashed rule, 4 on and 4 off over the grid line at 0: about half of its row in the
        // secondary colour, and none of it without the rule.
        const qreal ruleY = *chart.geometryFor(860).neutralRuleY + chartRect.top();
        const QRect ruleRow(plot.left(), static_cast<int>(std::floor(ruleY)), plot.width(), 1);
        const auto dashes = [&](const QImage& image) {
            return test::countPixels(image, test::opaque(Color::secondaryLabel.resolved(scheme)), ruleRow);
        };
        // Dashes of 4 on and 4 off would colour half the row. The limits of a quarter and two
        // thirds leave room for blended dash ends, yet still tell a dashed rule from a solid or
        // absent one.
        EXPECT_GT(dashes(empty), plot.width() / 4);
        EXPECT_LT(dashes(empty), plot.width() * 2 / 3);
        PostureSeriesChartContent withoutRule = content;
        withoutRule.showsNeutralRule = false;
        chart.setContent(withoutRule);
        EXPECT_EQ(dashes(test::renderOnClear(chart, scheme)), 0);

        // Series a covers x from 0 to 2 and b from 4 to 5, so the left and right two fifths
        // counted below must each show a line of their own.
        content.points = {p("a", 0, 10), p("a", 1, 14), p("a", 2, 12), p("b", 4, 12), p("b", 5, 16)};
        chart.setContent(content);
        const QImage drawn = test::renderOnClear(chart, scheme);
        const QRect left(plot.left(), plot.top(), plot.width() * 2 / 5, plot.height());
        const QRect right(plot.left() + plot.width() * 3 / 5, plot.top(), plot.width() * 2 / 5, plot.height());
        EXPECT_GT(tintPixels(drawn, left, scheme), 100);
        EXPECT_GT(tintPixels(drawn, right, scheme), 100);
    }
}

// The plot is kept as a picture between repaints; whatever changes its look draws it again.
TEST(PostureSeriesChart, ThePlotIsRedrawnForANewSchemeTintOrScaleOnly)
{
    PostureSeriesChartContent content = chartOf({p("a", 0, 10), p("a", 1, 14), p("a", 2, 12), p("a", 3, 16)});
    PostureSeriesChart chart(content);
    chart.resize(600, chart.heightForWidth(600));
    const QRect plot = chart.geometryFor(600).plot.translated(chart.layoutFor(600).chartRect.topLeft()).toAlignedRect();
    const auto tinted = [&](const QImage& image, const DynamicColor& tint, ColorScheme scheme) {
        return test::countPixels(image, test::opaque(tint.resolved(scheme)), plot);
    };

    EXPECT_GT(tinted(test::renderOnClear(chart, ColorScheme::light), Color::accentTeal, ColorScheme::light), 100);
    // A second render under the same scheme must reuse the stored picture, so the counter stays at
    // this baseline until the scheme changes.
    const int builds = chart.plotLayerBuilds();
    test::renderOnClear(chart, ColorScheme::light);
    EXPECT_EQ(chart.plotLayerBuilds(), builds);

    const QImage dark = test::renderOnClear(chart, ColorScheme::dark);
    EXPECT_GT(tinted(dark, Color::accentTeal, ColorScheme::dark), 100);
    // No light teal may be left in the dark image; it would mean that the old picture had been
    // shown again.
    EXPECT_EQ(tinted(dark, Color::accentTeal, ColorScheme::light), 0);

    content.tint = Color::loadIndigo;
    chart.setContent(content);
    const QImage indigo = test::renderOnClear(chart, ColorScheme::dark);
    EXPECT_GT(tinted(indigo, Color::loadIndigo, ColorScheme::dark), 100);
    EXPECT_EQ(tinted(indigo, Color::accentTeal, ColorScheme::dark), 0);
    // One build for the dark scheme and one for the new tint.
    EXPECT_EQ(chart.plotLayerBuilds(), builds + 2);

    // At 2x the layer is drawn at 2x: the line stays as sharp as drawn in place.
    chart.setPalette(schemePalette(ColorScheme::dark));
    // Twice the pixels with a device pixel ratio of 2 keeps the same logical size, so the chart's
    // layout is unchanged and only the resolution asks for a new layer.
    QImage sharp(chart.size() * 2, QImage::Format_ARGB32_Premultiplied);
    sharp.setDevicePixelRatio(2);
    sharp.fill(Qt::transparent);
    QPainter painter(&sharp);
    chart.paint(&painter, chart.rect());
    painter.end();
    EXPECT_EQ(chart.plotLayerBuilds(), builds + 3);
    // Back to 1 so that the image is addressed in its real pixels, which is why the plot rectangle
    // below is doubled by hand.
    sharp.setDevicePixelRatio(1);
    // Doubling both directions gives the same line up to about four times the pixels. Blended edge
    // pixels don't match the full tint, so the test asks only for more than 4/3 of the count at
    // 1x: with 150 there, over 200 here.
    EXPECT_GT(test::countPixels(sharp, test::opaque(Color::loadIndigo.resolved(ColorScheme::dark)),
                  QRect(plot.topLeft() * 2, plot.size() * 2)),
        4 * tinted(indigo, Color::loadIndigo, ColorScheme::dark) / 3);
}
