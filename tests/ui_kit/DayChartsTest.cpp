/*
 * Checks the day and month views: keys, focus and columns of the month grid, the tick steps, units
 * and delayed width of the series card, and the lanes, bars, labels and hovering of the timeline.
 * Plain functions are tested with bare numbers first, and the widgets then have to show the same
 * results. Several widget tests run the event loop before they look, because measured widths
 * arrive through it. Times of day count in seconds from the start of the day in timeline segments,
 * and in hours in series points.
 */
#include "app/ui_kit/CalendarMonthGrid.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/DaySeriesCard.h"
#include "app/ui_kit/DayTimelineChart.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/model/DayChartSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace stelvane;
using stelvane::test::at;
using stelvane::test::calendarIn;
using stelvane::test::idA;
using stelvane::test::idB;
using stelvane::test::localeNamed;

namespace {

// Counts the keys that reach it past the grid.
class KeyCatcher : public QWidget {
public:
    QList<int> keys;

protected:
    // The base class is not called, so the event stays accepted and the key stops here.
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

// The start and end are seconds into the day, while the dates say when the session really ran. The
// end date follows from the start date and the length, so a caller sets only the start; tests of
// pure geometry leave it out.
DayTimelineSegment segment(const QUuid& id, double start, double end, qint64 lane = 0, Date startDate = {})
{
    return DayTimelineSegment{.sessionID = id,
        .start = start,
        .end = end,
        .score = 70,
        .clippedAtStart = false,
        .clippedAtEnd = false,
        .lane = lane,
        .startDate = startDate,
        .endDate = startDate.addingSeconds(end - start)};
}

// The lane count is taken as given, not worked out from the segments, so it must be larger than
// the highest lane used.
DayTimeline timelineOf(QList<DayTimelineSegment> segments, qint64 laneCount = 1)
{
    return DayTimeline{.day = at("2026-02-14T00:00:00+00:00"), .segments = std::move(segments), .laneCount = laneCount};
}

} // namespace

TEST(CalendarMonthGridKeys, ReturnAndSpaceActivateArrowsMove)
{
    KeyCatcher parent;
    QList<GridMove> moves;
    int activations = 0;
    // The callback reads this by reference, so changing it later in the test changes what the grid
    // is told about the next key.
    KeyPressResult answer = KeyPressResult::handled;
    auto* grid = new CalendarMonthGrid(4, QStringLiteral("February 2026"), QStringLiteral("Arrow keys move"),
        {.onMove = [&](GridMove move) { moves.append(move); },
            .onActivate =
                [&] {
                    ++activations;
                    return answer;
                },
            .onFocusChange = {}},
        &parent);

    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(grid, key);
    }
    EXPECT_EQ(moves, (QList<GridMove>{GridMove::left, GridMove::right, GridMove::up, GridMove::down}));
    EXPECT_EQ(activations, 0);

    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(activations, 2);
    EXPECT_TRUE(parent.keys.isEmpty());

    // What the screen ignores goes on to the parent, as does a key the grid has no use for.
    answer = KeyPressResult::ignored;
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_A);
    EXPECT_EQ(activations, 3);
    EXPECT_EQ(parent.keys, (QList<int>{Qt::Key_Return, Qt::Key_A}));
    EXPECT_EQ(grid->accessibleName(), QStringLiteral("February 2026"));
    EXPECT_EQ(grid->accessibleDescription(), QStringLiteral("Arrow keys move"));
}

TEST(CalendarMonthGridKeys, ReportsFocusAndLaysOutSevenColumns)
{
    QWidget window;
    QList<bool> focus;
    // The move and activate callbacks are left empty, since this test sends no keys.
    auto* grid = new CalendarMonthGrid(
        4, {}, {}, {.onMove = {}, .onActivate = {}, .onFocusChange = [&](bool f) { focus.append(f); }}, &window);
    grid->setDays(QList<int>{1, 2, 3, 4, 5, 6, 7, 8}, [](int) { return new QWidget; });
    window.resize(300, 100);
    window.show();
    // Qt sends focus events only within the active window, so the window is shown and activated
    // before the focus is moved.
    QApplication::setActiveWindow(&window);
    grid->setFocused(true);
    grid->setFocused(false);
    EXPECT_EQ(focus, (QList<bool>{true, false}));
    grid->resize(300, 100);
    // Places the cells now instead of waiting for a posted layout request.
    grid->layout()->activate();
    EXPECT_EQ(grid->cells().at(7)->x(), grid->cells().at(0)->x()); // the eighth day starts the second row
    EXPECT_GT(grid->cells().at(7)->y(), grid->cells().at(0)->y());
    // Neighbouring cells are one cell width plus the spacing of 4 apart, the 4 being the grid's
    // first argument.
    EXPECT_EQ(grid->cells().at(1)->x() - grid->cells().at(0)->x(), grid->cells().at(0)->width() + 4);
}

TEST(DaySeriesCardTicks, StepFollowsTheMeasuredWidth)
{
    const Calendar calendar = calendarIn("Europe/Berlin");
    const LocaleFormat english = localeNamed("en_US");
    // The steps change at 300, 520 and 860, and each limit belongs to the wider side. A day has 24
    // / step ticks, so 2, 4, 8 and 12 ticks mean steps of 12, 6, 3 and 2 hours. Zero and negative
    // widths count as not measured and get 8 ticks, not the fewest.
    const std::pair<qreal, std::size_t> rows[]
        = {{0, 8}, {299, 2}, {300, 4}, {519, 4}, {520, 8}, {859, 8}, {860, 12}, {-5, 8}};
    for (const auto& [width, count] : rows) {
        EXPECT_EQ(dayHourTicks(daySeriesHourStep(width), calendar, english).size(), count) << width;
    }
    const auto ticks = dayHourTicks(6, calendar, english);
    EXPECT_EQ(ticks.at(2).value, 12.0);
    EXPECT_EQ(ticks.at(2).label, DayTimeline::hourLabel(12, calendar, english));
}

TEST(DaySeriesCardCharts, UsLocalePlotsPoundsUnrounded)
{
    const Calendar calendar = calendarIn("Europe/Berlin");
    DaySeries series{.day = at("2026-02-14T00:00:00+01:00"), .points = {}, .sessionCount = 2};
    // After the session and the hour come the date, the tilt and the load in kilograms; the checks
    // below read the last two back from the charts.
    series.points
        = {{idA, 9.5, at("2026-02-14T09:30:00+01:00"), 12, 2.0}, {idB, 14.0, at("2026-02-14T14:00:00+01:00"), 20, 3.0}};
    const DaySeriesCharts us = daySeriesCharts(series, {}, calendar, localeNamed("en_US"));
    EXPECT_EQ(us.load.yAxisLabel, QStringLiteral("lb"));
    EXPECT_TRUE(us.load.caption.startsWith(QStringLiteral("Estimated extra load above a neutral head, in pounds. ")));
    // 2 kg are 4.409 lb. A value already rounded to 4.4 would fall outside the tolerance.
    EXPECT_NEAR(us.load.points.at(0).y, 4.409, 0.001);
    EXPECT_EQ(us.tilt.points.at(0).y, 12.0);
    // One line per session.
    EXPECT_NE(us.tilt.points.at(0).seriesKey, us.tilt.points.at(1).seriesKey);
    EXPECT_EQ(us.load.xDomain, (ChartRange{0, 24}));

    const DaySeriesCharts german = daySeriesCharts(series, {}, calendar, localeNamed("de_DE"));
    EXPECT_EQ(german.load.yAxisLabel, QStringLiteral("kg"));
    EXPECT_EQ(german.load.points.at(0).y, 2.0);
}

TEST(DaySeriesCardWidget, EmptyDayAndQueuedWidth)
{
    DaySeriesCard card;
    const Calendar calendar = calendarIn("Europe/Berlin");
    card.refresh(DaySeries{.day = at("2026-02-14T00:00:00+01:00"), .points = {}, .sessionCount = 0}, calendar,
        localeNamed("en_US"));
    EXPECT_TRUE(card.showsEmptyNote());
    EXPECT_EQ(card.tiltChart(), nullptr);

    DaySeries series{.day = at("2026-02-14T00:00:00+01:00"), .points = {}, .sessionCount = 1};
    series.points = {{idA, 9.5, at("2026-02-14T09:30:00+01:00"), 12, 2.0}};
    card.refresh(series, calendar, localeNamed("en_US"));
    // An assertion that stops the test, because the chart is dereferenced right after it.
    ASSERT_NE(card.tiltChart(), nullptr);
    EXPECT_FALSE(card.showsEmptyNote());
    EXPECT_EQ(card.tiltChart()->content().xAxisTicks.size(), 8u); // not measured yet

    // The card goes through showing and layout as usual, but no window appears on the screen.
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.resize(960, 500);
    card.show();
    EXPECT_EQ(card.chartWidth(), 0); // not inside the pass that measured it
    // Delivers the queued width. Until then the chart has its 8 unmeasured ticks; the content of a
    // 960 wide card is past the 860 limit, so it is rebuilt with 12.
    QCoreApplication::processEvents();
    EXPECT_EQ(card.chartWidth(), card.content()->width());
    EXPECT_EQ(card.tiltChart()->content().xAxisTicks.size(), 12u);
}

TEST(DayTimelineGeometry, LanesBarsAndAxis)
{
    const DayTimelineLayout empty = dayTimelineLayout(timelineOf({}), 600);
    // An empty day keeps the height of one lane, so the chart does not collapse.
    EXPECT_EQ(empty.lanesHeight, 24);
    EXPECT_TRUE(empty.bars.empty());

    const DayTimelineLayout overlapping
        = dayTimelineLayout(timelineOf({segment(idA, 3600, 7200, 0), segment(idB, 5400, 9000, 1)}, 2), 600);
    // Two lanes take 24 + 28 = 52, and the chart adds 18 below them, as it does for the single
    // lane of the empty widget further down (24 + 4 + 14).
    EXPECT_EQ(overlapping.chartHeight, 70);
    ASSERT_EQ(overlapping.bars.size(), 2u);
    EXPECT_EQ(overlapping.bars[1].rect.y() - overlapping.bars[0].rect.y(), 28);

    // At 864 points a point is 100 s.
    struct Row {
        double seconds;
        qreal width;
        qreal barWidth;
        bool showsTime;
    };
    // Two minutes in 600 points would be 0.83 wide and are raised to 4, so that a short session
    // can still be seen. The other two rows lie on either side of the width of 62, from which a
    // bar shows its start time.
    const Row rows[] = {{120, 600, 4, false}, {6190, 864, 61.9, false}, {6200, 864, 62, true}};
    for (const Row& row : rows) {
        const DayTimelineLayout layout
            = dayTimelineLayout(timelineOf({segment(idA, 36000, 36000 + row.seconds)}), row.width);
        ASSERT_EQ(layout.bars.size(), 1u);
        EXPECT_NEAR(layout.bars[0].rect.width(), row.barWidth, 1e-9) << row.seconds;
        EXPECT_EQ(layout.bars[0].showsStartTime, row.showsTime) << row.seconds;
    }

    // At 600 points an hour is 25 wide, so the label for 21 sits at 525 and has 75 points to its
    // right.
    const DayTimelineLayout axis = dayTimelineLayout(timelineOf({}), 600);
    EXPECT_EQ(axis.hourStep, 3);
    EXPECT_EQ(axis.gridlines.size(), 7u); // 3 ... 21, none at midnight
    ASSERT_EQ(axis.labels.size(), 8u);
    EXPECT_EQ(axis.labels.back().hour, 21);
    EXPECT_EQ(axis.labels.back().x, 525);
    // With no width the widest step is used, so nothing is divided by zero or crowded.
    EXPECT_EQ(dayTimelineLayout(timelineOf({}), 0).hourStep, 12);
    // Labels need 46 points before the right edge.
    EXPECT_EQ(dayTimelineLayout(timelineOf({}), 300).labels.back().hour, 18);
    EXPECT_EQ(dayTimelineLayout(timelineOf({}), 299).labels.size(), 2u);
    EXPECT_EQ(dayTimelineLayout(timelineOf({}), 200).labels.back().hour, 12);
}

class DayTimelineWidget : public ::testing::Test {
protected:
    void show(const DayTimeline& timeline)
    {
        chart.refresh(timeline, calendarIn("America/New_York"), localeNamed("en_US"));
        // The difference between the chart and its content rectangle is what the margins take.
        // Adding it makes the content exactly 600 wide, or 25 points an hour.
        chart.resize(600 + chart.width() - chart.contentRect().width(), 200);
        chart.show();
        QCoreApplication::processEvents();
    }

    KitEnvironment kit;
    // Declared after kit because it is built from it; members are destroyed in reverse, so the
    // chart goes first.
    DayTimelineChart chart{kit};
};

TEST_F(DayTimelineWidget, EmptyDaySpeaksItsSummary)
{
    show(timelineOf({}));
    EXPECT_TRUE(chart.showsEmptyNote());
    EXPECT_TRUE(chart.bars().empty());
    EXPECT_EQ(chart.lanes()->accessibleName(), timelineOf({}).accessibilitySummary());
    EXPECT_EQ(chart.lanes()->height(), 24 + 4 + 14);
}

TEST_F(DayTimelineWidget, ClippedSessionShowsItsRealStart)
{
    // The bar begins at second 0 although the session began at 22:15 the evening before. Three
    // hours are 75 points, wide enough for the start time to be shown.
    DayTimelineSegment clipped = segment(idA, 0, 3 * 3600, 0, at("2026-02-13T22:15:00-05:00"));
    clipped.clippedAtStart = true;
    show(timelineOf({clipped}));
    ASSERT_EQ(chart.bars().size(), 1u);
    const DayTimelineBar* bar = chart.bars().front();
    EXPECT_EQ(bar->x(), 0);
    EXPECT_TRUE(bar->showsStartTime());
    // The character before PM is a narrow no-break space, as the locale data has it; an ordinary
    // space would not match.
    EXPECT_EQ(bar->startTimeText(), QStringLiteral("10:15\u202FPM"));
    EXPECT_EQ(bar->toolTip(), clipped.accessibilityLabel(calendarIn("America/New_York"), localeNamed("en_US")));
}

TEST_F(DayTimelineWidget, HoverMovesBetweenBarsAndClickEmits)
{
    // The bars run from 75 to 150 and from 200 to 275, so they do not touch and the pointer is
    // over one at a time.
    show(timelineOf({segment(idA, 3 * 3600, 6 * 3600), segment(idB, 8 * 3600, 11 * 3600)}));
    QSignalSpy activated(&chart, &DayTimelineChart::sessionActivated);
    const std::vector<DayTimelineBar*> bars = chart.bars();
    ASSERT_EQ(bars.size(), 2u);

    QTest::mouseMove(bars[0], bars[0]->rect().center());
    EXPECT_EQ(chart.hoveredSession(), idA);
    QTest::mouseMove(bars[1], bars[1]->rect().center());
    // Jumps to the end of the running fades, as shownLook gives the look at this moment and would
    // otherwise still be between two values.
    chart.finishTransitions();
    EXPECT_EQ(chart.hoveredSession(), idB);
    EXPECT_FALSE(bars[0]->isHighlighted());
    EXPECT_TRUE(bars[1]->isHighlighted());
    EXPECT_DOUBLE_EQ(bars[1]->shownLook().fillOpacity, 0.45);
    EXPECT_DOUBLE_EQ(bars[1]->shownLook().borderOpacity, 1.0);
    EXPECT_DOUBLE_EQ(bars[0]->shownLook().fillOpacity, 0.3);
    EXPECT_DOUBLE_EQ(bars[0]->shownLook().borderOpacity, 0.8);

    // A late leave from the first bar keeps the second's hover.
    Q_EMIT bars[0]->pointerLeft(idA);
    EXPECT_EQ(chart.hoveredSession(), idB);

    QTest::mouseClick(bars[1], Qt::LeftButton, {}, bars[1]->rect().center());
    // Stops the test if there is no signal, since the next line reads the first one.
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).value<QUuid>(), idB);
    // The rounded corner is outside the bar's shape.
    QTest::mouseClick(bars[1], Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(activated.count(), 1);
}
