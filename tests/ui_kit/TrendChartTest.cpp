/*
 * Checks the trend chart from its smallest parts upwards: value texts and scales, the layout made
 * from chart data, the frames of the rolling number, the view under the pointer, and the data
 * taken from the history model. Calendar and locale are passed in, so day borders, units and
 * wording do not depend on the machine. daysFrom and chartOf build the week that the layout and
 * view tests share, with values that follow from the day's index. In the view a selected date
 * leads to the summary, the rolling value and the dimming of the other bars.
 */
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/RollingText.h"
#include "app/ui_kit/TrendChartPresentation.h"
#include "app/ui_kit/TrendChartView.h"
#include "shared/TypeRamp.h"
#include "tests/model/DayChartSupport.h"
#include "tests/screen_models/HistoryModelFixture.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace stelvane;
using namespace Qt::StringLiterals;
using stelvane::test::at;
using stelvane::test::calendarIn;
using stelvane::test::infinity;
using stelvane::test::localeNamed;
using stelvane::test::notANumber;

namespace {

// A zone with daylight saving, so that days of 23 hours can be tested too.
Calendar berlinCalendar()
{
    return calendarIn("Europe/Berlin");
}

// `count` days from 1 March 2026 in Berlin; the days listed in `tracked` have data, scoring
// 60 + the day's index, at a load of index / 2 kg over index × 3 minutes.
QList<DailyTrendPoint> daysFrom(int count, const QList<int>& tracked)
{
    const Calendar calendar = berlinCalendar();
    const Date first = at("2026-03-01T00:00:00+01:00");
    QList<DailyTrendPoint> points;
    for (int i = 0; i < count; ++i) {
        const bool hasData = tracked.contains(i);
        // Days are added through the calendar and not as 24 hours, which keeps each one at local
        // midnight. Index 4, when tracked, gives a score of 64, 2 kg and 12 minutes; an untracked
        // day stays in the list with zeros and no data.
        points.append({.day = *calendar.addingDays(first, i),
            .score = hasData ? 60 + i : 0,
            .addedNeckLoadKg = hasData ? i / 2.0 : 0.0,
            .monitoredMinutes = hasData ? i * 3.0 : 0.0,
            .hasData = hasData});
    }
    return points;
}

// The list must not be empty, since its first and last days become the range. Average and change
// are passed in and not derived from the points, so a test can choose them freely.
TrendChartData chartOf(
    TrendMetric metric, QList<DailyTrendPoint> points, std::optional<double> average, std::optional<double> change)
{
    // The two maxima fit a tracked day 6, the last of seven: 6 / 2 = 3 kg and 6 × 3 = 18 minutes.
    return TrendChartData{.metric = metric,
        .points = points,
        .rangeStart = points.front().day,
        .rangeEnd = points.back().day,
        .rangeLabel = QStringLiteral("Mar 1 \u2013 Mar 7, 2026"),
        .average = average,
        .change = change,
        .maxAddedNeckLoadKg = 3,
        .maxMonitoredMinutes = 18};
}

} // namespace

TEST(TrendChartTexts, ValuesFollowTheMetricAndTheLocale)
{
    struct Row {
        const char* name;
        TrendMetric metric;
        std::optional<double> value;
        const char* locale;
        QString expected;
    };
    // The locale picks the unit: 5.2 kg is about 11.46 lb, shown as 11. A duration drops the part
    // of a minute, so 65.5 reads 1h 5m. A missing or non-finite value gives a dash instead of a
    // number.
    const Row rows[] = {
        {"score rounds half away from zero", TrendMetric::posture, 72.5, "en_US", QStringLiteral("73%")},
        {"load in kilograms", TrendMetric::load, 5.2, "en_GB", QStringLiteral("+~5 kg")},
        {"load in pounds", TrendMetric::load, 5.2, "en_US", QStringLiteral("+~11 lb")},
        {"time as a duration", TrendMetric::time, 65.5, "en_US", QStringLiteral("1h 5m")},
        {"no average", TrendMetric::posture, std::nullopt, "en_US", QStringLiteral("\u2014")},
        {"score not a number", TrendMetric::posture, notANumber, "en_US", QStringLiteral("\u2014")},
        {"load not finite", TrendMetric::load, infinity, "en_US", QStringLiteral("\u2014")},
        {"time not finite", TrendMetric::time, -infinity, "en_US", QStringLiteral("\u2014")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(trendValueText(row.value, row.metric, localeNamed(row.locale)), row.expected);
    }
}

TEST(TrendChartTexts, TheBadgeShowsChangesThatRoundAwayFromZero)
{
    struct Row {
        const char* name;
        TrendMetric metric;
        std::optional<double> change;
        const char* locale;
        std::optional<TrendChangeBadge> expected;
    };
    // The text carries the size of the change without a sign; the direction is in the arrow.
    const auto up = [](const char16_t* text) {
        return TrendChangeBadge{QString::fromUtf16(text), QStringLiteral("arrow.up.right")};
    };
    const auto down = [](const char16_t* text) {
        return TrendChangeBadge{QString::fromUtf16(text), QStringLiteral("arrow.down.right")};
    };
    // Whether a badge appears and what it says are separate steps. 0.6 kg rounds to 1 kg, so there
    // is a badge, but its text comes from the unrounded value: 1.32 lb reads 1 lb, where a full
    // kilogram would read 2. Time drops the half minute, so 12.5 reads 12m. The value -1e300 is
    // finite and yet too large for an integer, so it has to be turned away before any conversion.
    const Row rows[] = {
        {"posture +0.4", TrendMetric::posture, 0.4, "en_US", std::nullopt},
        {"posture +0.5", TrendMetric::posture, 0.5, "en_US", up(u"1%")},
        {"posture -2.6", TrendMetric::posture, -2.6, "en_US", down(u"3%")},
        // The load rounds in kilograms even where pounds are shown (0.3 kg is 0.66 lb).
        {"load 0.3 kg", TrendMetric::load, 0.3, "en_GB", std::nullopt},
        {"load 0.3 kg in pounds", TrendMetric::load, 0.3, "en_US", std::nullopt},
        {"load -1.4 kg", TrendMetric::load, -1.4, "en_GB", down(u"~1 kg")},
        {"load 0.6 kg in pounds", TrendMetric::load, 0.6, "en_US", up(u"~1 lb")},
        {"time +12.5 min", TrendMetric::time, 12.5, "en_US", up(u"12m")},
        {"no change", TrendMetric::posture, std::nullopt, "en_US", std::nullopt},
        {"not a number", TrendMetric::posture, notANumber, "en_US", std::nullopt},
        {"infinite", TrendMetric::time, infinity, "en_US", std::nullopt},
        {"beyond any integer", TrendMetric::posture, -1e300, "en_US", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(trendChangeBadge(row.change, row.metric, localeNamed(row.locale)), row.expected);
    }
}

TEST(TrendChartScales, AxisTopsAndLabels)
{
    // The second argument is the largest load and the third the longest time; each metric reads
    // its own and posture ignores both. Time gets headroom, 57 for 45 minutes. Small or non-finite
    // input falls back to a least top of 10 minutes or 2 kg, so the scale has a height even
    // without usable data.
    EXPECT_EQ(trendYUpperBound(TrendMetric::posture, 40, 400), 100);
    EXPECT_EQ(trendYUpperBound(TrendMetric::time, 0, 45), 57);
    EXPECT_EQ(trendYUpperBound(TrendMetric::time, 0, 5), 10);
    EXPECT_EQ(trendYUpperBound(TrendMetric::load, 0.4, 0), 2);
    EXPECT_EQ(trendYUpperBound(TrendMetric::load, 7.3, 0), 10);
    EXPECT_EQ(trendYUpperBound(TrendMetric::load, notANumber, 0), 2);
    EXPECT_EQ(trendYUpperBound(TrendMetric::time, 0, infinity), 10);

    struct Row {
        const char* name;
        TrendMetric metric;
        double value;
        const char* locale;
        std::optional<QString> expected;
    };
    // Loads are converted for the label, so a 10 kg top reads 22 and its half 11. Minutes round to
    // the nearest here, 28.5 to 29m, unlike the duration text above. A non-finite value has no
    // label at all.
    const Row rows[] = {
        {"score", TrendMetric::posture, 50, "en_US", QStringLiteral("50")},
        {"load top in kilograms", TrendMetric::load, 10, "en_GB", QStringLiteral("10")},
        {"load top in pounds", TrendMetric::load, 10, "en_US", QStringLiteral("22")},
        {"load half in pounds", TrendMetric::load, 5, "en_US", QStringLiteral("11")},
        {"load in German", TrendMetric::load, 1, "de_DE", QStringLiteral("1")},
        {"minutes", TrendMetric::time, 28.5, "en_US", QStringLiteral("29m")},
        {"not a number", TrendMetric::posture, notANumber, "en_US", std::nullopt},
        {"infinite load", TrendMetric::load, infinity, "en_US", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(trendAxisValueText(row.value, row.metric, localeNamed(row.locale)), row.expected);
    }
}

TEST(TrendChartScales, LabelStrideAndBarWidth)
{
    struct StrideRow {
        qsizetype points;
        qreal width;
        qint64 expected;
    };
    // A slot takes about 100 points of width, with at least three slots, and the stride is rounded
    // up: 90 / 6 = 15, and 7 / 3 becomes 3. NaN and negative widths use the three slots, 30 / 3 =
    // 10. The stride stays at 1 even with no points, so stepping through the days always moves on.
    const StrideRow strides[] = {
        {90, 600, 15}, // six slots
        {7, 200, 3}, // three slots at least
        {3, 200, 1},
        {1, 800, 1},
        {0, 800, 1},
        {30, notANumber, 10},
        {30, infinity, 1},
        {30, -50, 10},
    };
    for (const StrideRow& row : strides) {
        SCOPED_TRACE(testing::Message() << row.points << " points in " << row.width);
        EXPECT_EQ(trendXLabelStride(row.points, row.width), row.expected);
    }

    // A bar takes 0.6 of its day's width: 500 / 90 × 0.6 = 3.333 and 600 / 30 × 0.6 = 12. For 800
    // / 7 that would be about 68.6, so the cap of 36 applies.
    EXPECT_NEAR(trendBarWidth(500, 90), 3.333, 0.001);
    EXPECT_EQ(trendBarWidth(800, 7), 36);
    EXPECT_EQ(trendBarWidth(600, 30), 12);
    // An unusable width still gives a visible bar, and a count of zero gives the cap instead of a
    // division by zero.
    EXPECT_EQ(trendBarWidth(notANumber, 30), 3);
    EXPECT_EQ(trendBarWidth(400, 0), 36);
}

TEST(TrendChartScales, BarColoursFollowTheScoreBands)
{
    // Compares the light variant, with scores on both sides of each limit: a band begins at 55 and
    // the next at 80.
    const auto rgbOf = [](TrendMetric metric, int score) { return trendBarColor(metric, score).light(); };
    EXPECT_EQ(rgbOf(TrendMetric::posture, 0), 0xB5610Fu);
    EXPECT_EQ(rgbOf(TrendMetric::posture, 54), 0xB5610Fu);
    EXPECT_EQ(rgbOf(TrendMetric::posture, 55), 0x2A7AB0u);
    EXPECT_EQ(rgbOf(TrendMetric::posture, 79), 0x2A7AB0u);
    EXPECT_EQ(rgbOf(TrendMetric::posture, 80), 0x278553u);
    // A score of 80 is in the top posture band, but the load metric keeps its own colour.
    EXPECT_EQ(trendBarColor(TrendMetric::load, 80), Color::dynamic(0x5552C9, 0x9C9AF5));
    EXPECT_EQ(trendBarColor(TrendMetric::time, 10), Color::dynamic(0x007C7A, 0x3CCBC0));
}

TEST(TrendChartScales, TheXDomainCoversWholeDays)
{
    // The end is the midnight after the last day. From 23 to 30 March that is 7 × 24 - 1 = 167
    // hours; adding seven times 24 hours would end at one in the morning.
    const Calendar calendar = berlinCalendar();
    // One day, given at noon: exactly that day.
    EXPECT_EQ(trendXDomain(at("2026-03-10T12:00:00+01:00"), at("2026-03-10T12:00:00+01:00"), calendar),
        (DateInterval{at("2026-03-10T00:00:00+01:00"), at("2026-03-11T00:00:00+01:00")}));
    // Across the spring change the last day is 23 hours long.
    EXPECT_EQ(trendXDomain(at("2026-03-23T00:00:00+01:00"), at("2026-03-29T00:00:00+01:00"), calendar),
        (DateInterval{at("2026-03-23T00:00:00+01:00"), at("2026-03-30T00:00:00+02:00")}));
    // An end before the start leaves the start's day.
    EXPECT_EQ(trendXDomain(at("2026-03-10T08:00:00+01:00"), at("2026-03-02T08:00:00+01:00"), calendar),
        (DateInterval{at("2026-03-10T00:00:00+01:00"), at("2026-03-11T00:00:00+01:00")}));
}

TEST(TrendChartLayoutTest, BarsSitOnTheirDaysAndTheRuleOnTheAverage)
{
    const QList<DailyTrendPoint> points = daysFrom(7, {1, 4});
    const TrendChartData data = chartOf(TrendMetric::posture, points, 62.5, 3);
    // The plot is smaller than the given area, so the expected positions below are worked out from
    // the plot in the result.
    const TrendChartLayout layout
        = trendChartLayout(data, std::nullopt, QRectF(0, 0, 700, 240), berlinCalendar(), localeNamed("en_US"));

    // An untracked day gets no bar but keeps its span, which is how the pointer can still find it.
    ASSERT_EQ(layout.bars.size(), 2u);
    ASSERT_EQ(layout.days.size(), 7u);
    const QRectF& plot = layout.plot;
    // The spans reach from one edge of the plot to the other, leaving no margin that belongs to no
    // day.
    EXPECT_EQ(layout.days.front().left, plot.left());
    EXPECT_EQ(layout.days.back().right, plot.right());
    // Centred on its day, 61 of 100 up from the baseline.
    const TrendChartLayout::Bar& bar = layout.bars.front();
    EXPECT_EQ(bar.day, points.at(1).day);
    EXPECT_NEAR(bar.rect.center().x(), plot.left() + plot.width() * 1.5 / 7, 0.01);
    EXPECT_NEAR(bar.rect.height(), plot.height() * 0.61, 0.01);
    EXPECT_EQ(bar.rect.bottom(), plot.bottom());
    // The cap decides here: seven days across this plot would allow wider bars.
    EXPECT_EQ(bar.rect.width(), 36);
    EXPECT_EQ(bar.opacity, 1);
    ASSERT_TRUE(layout.averageY);
    // The vertical axis grows downwards, so an average of 62.5 lies 0.625 of the height above the
    // bottom.
    EXPECT_NEAR(*layout.averageY, plot.bottom() - plot.height() * 0.625, 0.01);

    // The marks run from the baseline up, with 50 in the middle and the last one on the plot's top
    // edge.
    ASSERT_EQ(layout.yMarks.size(), 3u);
    EXPECT_EQ(layout.yMarks.at(1).label, QStringLiteral("50"));
    EXPECT_EQ(layout.yMarks.at(2).y, plot.top());
    // 700 points give seven slots: every day has its label.
    ASSERT_EQ(layout.xLabels.size(), 7u);
    EXPECT_EQ(layout.xLabels.front().text, QStringLiteral("Mar 1"));
    // The outer labels are centred close to the plot's edges and must not stick out over them. The
    // small allowance on the right absorbs rounding.
    EXPECT_GE(layout.xLabels.front().rect.left(), plot.left());
    EXPECT_LE(layout.xLabels.back().rect.right(), plot.right() + 0.001);

    // Without an average there is no rule; a selection dims the other bars.
    const TrendChartLayout selected = trendChartLayout(chartOf(TrendMetric::posture, points, std::nullopt, 3),
        points.at(4).day, QRectF(0, 0, 700, 240), berlinCalendar(), localeNamed("en_US"));
    EXPECT_FALSE(selected.averageY);
    // Bars are numbered apart from days: bar 0 is day 1 and bar 1 is day 4, the selected one.
    EXPECT_EQ(selected.bars.at(0).opacity, 0.35);
    EXPECT_EQ(selected.bars.at(1).opacity, 1);
}

TEST(TrendChartLayoutTest, PointsAtTheEdgesMapToTheirDays)
{
    const QList<DailyTrendPoint> points = daysFrom(7, {0, 6});
    const Calendar calendar = berlinCalendar();
    const TrendChartLayout layout = trendChartLayout(chartOf(TrendMetric::time, points, 9, std::nullopt), std::nullopt,
        QRectF(0, 0, 500, 240), calendar, localeNamed("en_US"));
    EXPECT_EQ(trendDayAt(layout, layout.plot.left(), calendar), points.front().day);
    // The right edge is the midnight after the last day, which strictly belongs to the next one.
    // It has to count as the last day, or the outermost pixel would select a day outside the
    // range.
    EXPECT_EQ(trendDayAt(layout, layout.plot.right(), calendar), points.back().day);
    // The middle of day 3, which has no data. The lookup returns it all the same; leaving out such
    // days is up to the caller.
    EXPECT_EQ(trendDayAt(layout, layout.plot.left() + layout.plot.width() * 3.5 / 7, calendar), points.at(3).day);
    EXPECT_EQ(trendDayAt(layout, layout.plot.left() - 1, calendar), std::nullopt);
    EXPECT_EQ(trendDayAt(layout, notANumber, calendar), std::nullopt);
}

// The view offscreen, moved over by the pointer.
// Kept characters slide to their new place; the rest leave upward and fade while the new ones
// rise from below the baseline.
TEST(RollingTextFrame, KeepsWhatBothTextsShareAndRollsTheRest)
{
    const QFontMetricsF metrics(TypeRamp::largeNumber());
    // How far a character travels up or down in a whole roll, so halfway it is rise / 2 off the
    // baseline. Negative offsets point up.
    const qreal rise = metrics.ascent();
    // The width of the text in front of a character, which is that character's left edge.
    const auto x = [&](const char16_t* text) { return metrics.horizontalAdvance(QString::fromUtf16(text)); };
    struct Row {
        const char* name;
        const char16_t* from;
        const char16_t* to;
        std::vector<RollingGlyph> frame; // halfway
    };
    // The order is part of the comparison: the shared start from left to right, the shared end
    // from the last character inwards, then the leaving characters, then the arriving ones. A kept
    // character stands midway between its two places. In 9% to 10% the percent sign is therefore
    // at the mean of the widths of 9 and 10, and in the third row the unit moves the same way.
    const Row rows[] = {
        {"one digit", u"63%", u"64%",
            {{u"6"_s, {0, 0}, 1}, {u"%"_s, {x(u"63"), 0}, 1}, {u"3"_s, {x(u"6"), -rise / 2}, 0.5},
                {u"4"_s, {x(u"6"), rise / 2}, 0.5}}},
        {"a digit more", u"9%", u"10%",
            {{u"%"_s, {(x(u"9") + x(u"10")) / 2, 0}, 1}, {u"9"_s, {0, -rise / 2}, 0.5}, {u"1"_s, {0, rise / 2}, 0.5},
                {u"0"_s, {x(u"1"), rise / 2}, 0.5}}},
        {"the unit stays", u"+~5 kg", u"+~12 kg",
            {{u"+"_s, {0, 0}, 1}, {u"~"_s, {x(u"+"), 0}, 1}, {u"g"_s, {(x(u"+~5 k") + x(u"+~12 k")) / 2, 0}, 1},
                {u"k"_s, {(x(u"+~5 ") + x(u"+~12 ")) / 2, 0}, 1}, {u" "_s, {(x(u"+~5") + x(u"+~12")) / 2, 0}, 1},
                {u"5"_s, {x(u"+~"), -rise / 2}, 0.5}, {u"1"_s, {x(u"+~"), rise / 2}, 0.5},
                {u"2"_s, {x(u"+~1"), rise / 2}, 0.5}}},
        {"nothing shared", u"\u2014", u"7%",
            {{u"\u2014"_s, {0, -rise / 2}, 0.5}, {u"7"_s, {0, rise / 2}, 0.5}, {u"%"_s, {x(u"7"), rise / 2}, 0.5}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString from = QString::fromUtf16(row.from);
        const QString to = QString::fromUtf16(row.to);
        // At 0.5 the leaving and the arriving characters each have half their opacity, while the
        // kept ones stay at 1.
        EXPECT_EQ(rollingTextFrame(from, to, 0.5, metrics), row.frame);
        // At rest the whole text is drawn as one.
        EXPECT_EQ(rollingTextFrame(from, to, 0, metrics), (std::vector<RollingGlyph>{{from, {}, 1}}));
        EXPECT_EQ(rollingTextFrame(from, to, 1, metrics), (std::vector<RollingGlyph>{{to, {}, 1}}));
    }
}

class TrendChartViewTest : public testing::Test {
protected:
    TrendChartViewTest()
        : m_view(m_kit)
    {
        // The data arrives before the view is shown, so the first value stands still and the tests
        // can start from a settled summary.
        m_view.refresh(chartOf(TrendMetric::posture, m_points, 62.5, -2.6), berlinCalendar(), localeNamed("en_US"));
        m_view.resize(700, 320);
        m_view.show();
        // The pointer tests need a window that is really on screen. This is EXPECT because the
        // ASSERT macros return from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }

    // Takes the index of a day, not of a bar, so it can also aim at a day without data. The
    // layout's coordinates serve directly as positions in the view.
    QPoint pointOverDay(int index) const
    {
        const TrendChartLayout::DaySpan& span = m_view.chartLayout().days.at(static_cast<std::size_t>(index));
        return QPoint(
            static_cast<int>((span.left + span.right) / 2), static_cast<int>(m_view.chartArea().center().y()));
    }

    // Must stay declared before the view, which receives it on construction.
    KitEnvironment m_kit;
    QList<DailyTrendPoint> m_points = daysFrom(7, {1, 4});
    TrendChartView m_view;
};

TEST_F(TrendChartViewTest, PointingAtABarShowsItsDayAndLeavingBringsBackTheAverage)
{
    QSignalSpy changes(&m_view, &TrendChartView::selectedDateChanged);
    // Kept to compare with the summary after the pointer has left.
    const TrendSummary average = m_view.summary();
    EXPECT_EQ(average.valueText, QStringLiteral("63%"));
    EXPECT_EQ(average.caption, QStringLiteral("average \u00B7 Mar 1 \u2013 Mar 7, 2026"));
    // The change of -2.6 shows as 3% with a downward arrow.
    EXPECT_EQ(average.badge, (TrendChangeBadge{QStringLiteral("3%"), QStringLiteral("arrow.down.right")}));

    QTest::mouseMove(&m_view, pointOverDay(4));
    EXPECT_EQ(m_view.selectedDate(), m_points.at(4).day);
    EXPECT_EQ(m_view.summary(),
        (TrendSummary{QStringLiteral("64%"), QStringLiteral("Thursday, Mar 5"), std::nullopt, m_points.at(4).day}));
    // Day 4 owns the second bar, so the first one is dimmed.
    EXPECT_EQ(m_view.chartLayout().bars.at(0).opacity, 0.35);
    EXPECT_EQ(m_view.chartLayout().bars.at(1).opacity, 1);
    // Exactly one signal for the move onto the bar; the next steps count on from here.
    ASSERT_EQ(changes.size(), 1);

    // Moving within the same day announces nothing new.
    QTest::mouseMove(&m_view, pointOverDay(4) + QPoint(2, 5));
    EXPECT_EQ(changes.size(), 1);

    // Sent directly, so the test does not depend on the window system noticing that the pointer
    // has gone.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&m_view, &leave);
    EXPECT_EQ(m_view.selectedDate(), std::nullopt);
    EXPECT_EQ(m_view.summary(), average);
    EXPECT_EQ(m_view.chartLayout().bars.at(0).opacity, 1);
    // Clearing the selection is a change too and is announced once.
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(TrendChartViewTest, TheValueRollsToANewValueAndAtOnceUnderReduceMotion)
{
    // The first data showed at once.
    RollingText& value = m_view.summaryValue();
    const QFontMetricsF metrics(TypeRamp::largeNumber());
    EXPECT_FALSE(value.isRolling());
    EXPECT_EQ(value.text(), QStringLiteral("63%"));

    m_view.setSelectedDate(m_points.at(4).day);
    EXPECT_TRUE(value.isRolling());
    // The text is the target from the start, even while the picture still rolls.
    EXPECT_EQ(value.text(), QStringLiteral("64%"));
    value.holdAt(0.5);
    // From 63% to 64% the 6 and the percent sign stay, the 3 leaves and the 4 arrives, which makes
    // four glyphs.
    EXPECT_EQ(value.frame(metrics).size(), 4U);
    value.finishTransition();
    EXPECT_EQ(value.frame(metrics), (std::vector<RollingGlyph>{{QStringLiteral("64%"), {}, 1}}));

    // A new metric rolls too; switching reduce motion on lands it.
    m_view.refresh(chartOf(TrendMetric::time, m_points, 6, 1), berlinCalendar(), localeNamed("en_US"));
    EXPECT_TRUE(value.isRolling());
    // Switched on in the middle of a roll, not before it, so a running transition has to end by
    // itself.
    m_kit.reduceMotion().setOn(true);
    EXPECT_FALSE(value.isRolling());
    // Day 4 is still selected after the new data, so the value is its 12 minutes and not the
    // average of 6.
    EXPECT_EQ(value.frame(metrics), (std::vector<RollingGlyph>{{QStringLiteral("12m"), {}, 1}}));

    // With reduce motion on, the return to the average takes effect without rolling.
    m_view.setSelectedDate(std::nullopt);
    EXPECT_FALSE(value.isRolling());
    EXPECT_EQ(value.frame(metrics), (std::vector<RollingGlyph>{{QStringLiteral("6m"), {}, 1}}));
}

TEST_F(TrendChartViewTest, ADayWithoutDataSelectsNothing)
{
    // The average summary, with its badge, has to stay in place while the empty day is selected.
    const TrendSummary average = m_view.summary();
    QTest::mouseMove(&m_view, pointOverDay(2));
    // The card holds the date; nothing on screen changes.
    EXPECT_EQ(m_view.selectedDate(), m_points.at(2).day);
    EXPECT_EQ(m_view.summary(), average);
    // Dimming needs a selected bar. If the bare date were enough, both bars would fade with none
    // standing out.
    for (const TrendChartLayout::Bar& bar : m_view.chartLayout().bars) {
        EXPECT_EQ(bar.opacity, 1);
    }

    // Over the summary row the pointer is off the plot.
    QTest::mouseMove(&m_view, QPoint(100, 10));
    EXPECT_EQ(m_view.selectedDate(), std::nullopt);
}

TEST_F(TrendChartViewTest, TheViewPaintsTheBarsInTheirColoursAndDimsFromOneLayer)
{
    // The bar of day 4 scores 64: blue, lighter towards its top; its foot is the colour itself.
    const TrendChartLayout::Bar bar = m_view.chartLayout().bars.at(1);
    // Two pixels above the foot lies inside the bar, clear of its bottom edge, and so close to it
    // that the gradient has hardly begun.
    const QPoint foot(static_cast<int>(bar.rect.center().x()), static_cast<int>(bar.rect.bottom()) - 2);
    const QColor blue = Color::scoreBlue.resolved(ColorScheme::light);
    // Allows 6 per channel for the little the gradient has already changed and for rounding. Alpha
    // is not compared.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6
            && std::abs(a.blue() - b.blue()) <= 6;
    };
    EXPECT_TRUE(near(test::renderOnClear(m_view, ColorScheme::light).pixelColor(foot), blue));

    // Pointing at the other bar dims this one without drawing the bars again.
    const int builds = m_view.barLayerBuilds();
    m_view.setSelectedDate(m_points.at(1).day);
    const QColor dimmed = test::renderOnClear(m_view, ColorScheme::light).pixelColor(foot);
    // The image starts out clear, so the dimming shows directly as the pixel's alpha.
    EXPECT_NEAR(dimmed.alphaF(), 0.35, 0.02);
    // Selecting the bar's own day brings it back to full strength.
    m_view.setSelectedDate(m_points.at(4).day);
    EXPECT_TRUE(near(test::renderOnClear(m_view, ColorScheme::light).pixelColor(foot), blue));
    // Neither selection drew the layer again: the dimming is applied when the finished layer is
    // painted.
    EXPECT_EQ(m_view.barLayerBuilds(), builds);
}

// The chart's data taken from the trend model over a store: each metric brings its own
// average and change.
class TrendChartDataOfModel : public test::HistoryStoreFixture { };

TEST_F(TrendChartDataOfModel, EachMetricTakesItsAverageAndChange)
{
    // Durations are in seconds. The poor part is the remainder of the monitored time, so the two
    // parts add up to the whole.
    const auto session = [](Date start, double good, double monitored, double loadKg) {
        return PostureSession{.id = QUuid::createUuid(),
            .startDate = start,
            .endDate = start.addingSeconds(monitored),
            .goodPostureDuration = good,
            .poorPostureDuration = monitored - good,
            .averageNeckLoadKg = loadKg};
    };
    // Today is 20 June 2024: one day in the 30-day window, one in the period before it.
    store({session(test::berlin(6, 10, 12), 450, 600, 9.5), session(test::berlin(5, 10, 12), 600, 1200, 7.4)});
    HistoryTrendViewModel model({.history = m_history, .clock = m_clock, .calendars = m_calendars});
    // One tracked day: its added load is the average; both loads lie above the resting one.
    const double addedNow = model.maxAddedNeckLoadKg();
    // The earlier load is 2.1 lower. An added load above 2.1 now means the earlier one was above
    // zero too, so the resting load cancels out and the change is 9.5 - 7.4.
    ASSERT_GT(addedNow, 2.1);

    struct Row {
        TrendMetric metric;
        double average;
        double change;
    };
    // Posture is 450 / 600 = 75 now against 600 / 1200 = 50 before, a change of 25. Time is 10
    // minutes against 20, a change of -10.
    const Row rows[] = {
        {TrendMetric::posture, 75, 25},
        {TrendMetric::load, addedNow, 2.1},
        {TrendMetric::time, 10, -10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(toRaw(row.metric).toStdString());
        const TrendChartData data = TrendChartData::of(model, row.metric);
        EXPECT_EQ(data.metric, row.metric);
        // Points and range label come from the model unchanged, whichever metric is asked for.
        EXPECT_EQ(data.points, model.points());
        EXPECT_EQ(data.rangeLabel, model.rangeLabel());
        // Both must be present before they are dereferenced below.
        ASSERT_TRUE(data.average && data.change);
        EXPECT_NEAR(*data.average, row.average, 1e-9);
        EXPECT_NEAR(*data.change, row.change, 1e-9);
    }
}
