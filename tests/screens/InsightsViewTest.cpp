/*
 * Checks the weekly insights screen over HistoryScreensWorld, whose clock stands on Thursday 20
 * June 2024, so week 0 runs from 17 to 23 June. Most tests fill the store, build the view over the
 * world's insights model and read the widgets' contents and accessible names. The last one stores
 * its session after the view exists, to see that showing it refreshes the model. The day bars'
 * limits are tested on the conversion function alone, without a world.
 */
#include "app/screens/history/InsightsView.h"
#include "app/screens/history/DayScoreBars.h"
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/StatCard.h"
#include "tests/screens/HistoryScreensWorld.h"

#include <QAccessible>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace stelvane;
using test::HistoryScreensWorld;

namespace {

// The main window's columns for the insights screen.
constexpr AdaptiveGridColumn insightsColumns{.minimum = 180, .maximum = 296, .spacing = 16};

// Asks for the name the way a screen reader would. Qt keeps ownership of the interface, so it is
// not deleted here, and a widget without one gives an empty string.
QString accessibleName(QWidget& widget)
{
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&widget);
    return element ? element->text(QAccessible::Name) : QString();
}

} // namespace

TEST(InsightsView, PagesBackAndForthByClickAndKey)
{
    HistoryScreensWorld world;
    world.fullWeek();
    InsightsView view(world.kit, world.insights, insightsColumns);
    // The view opens on the current week, and no later week can be paged to.
    EXPECT_FALSE(view.nextButton().isEnabled());
    EXPECT_TRUE(view.previousButton().isEnabled());
    EXPECT_EQ(view.previousButton().toolTip(), QStringLiteral("Previous week"));
    EXPECT_EQ(view.weekLabel().text(), QStringLiteral("17\u201323 Jun"));

    QTest::mouseClick(&view.previousButton(), Qt::LeftButton);
    EXPECT_EQ(world.insights.weeksBack(), 1);
    EXPECT_TRUE(view.nextButton().isEnabled());
    EXPECT_EQ(view.weekLabel().text(), QStringLiteral("10\u201316 Jun"));
    // Each button is worked once by mouse and once by Space, in both directions: 0 to 1 to 2 weeks
    // back, then down to 0 again.
    QTest::keyClick(&view.previousButton(), Qt::Key_Space);
    EXPECT_EQ(world.insights.weeksBack(), 2);
    // Two weeks back holds nothing: the empty-week card stands in for the report.
    EXPECT_TRUE(view.report().isHidden());
    EXPECT_FALSE(view.emptyWeekCard().isHidden());

    QTest::keyClick(&view.nextButton(), Qt::Key_Space);
    QTest::mouseClick(&view.nextButton(), Qt::LeftButton);
    EXPECT_EQ(world.insights.weeksBack(), 0);
    EXPECT_FALSE(view.nextButton().isEnabled());
    EXPECT_FALSE(view.report().isHidden());
}

TEST(InsightsView, DayBarsClampTheScoreAndTakeItsBand)
{
    struct Row {
        const char* name;
        int score;
        bool hasData;
        const char* value;
        qreal height;
        DynamicColor color;
        qreal opacity;
    };
    // The bar is as tall as the score, kept between 4 and 100, so 2 still gives a visible bar of 4
    // and 130 stops at 100. The bands change at 55 and 80: 54 is orange, 55 to 79 blue, 80 and up
    // green. Without data the score of 100 is ignored, and the value is a single space rather than
    // "0%".
    const Row rows[] = {
        {"no data", 100, false, " ", 4, Color::secondaryLabel, 0.2},
        {"a score of 0", 0, true, "0%", 4, Color::cautionOrange, 1},
        {"a low score", 2, true, "2%", 4, Color::cautionOrange, 1},
        {"54", 54, true, "54%", 54, Color::cautionOrange, 1},
        {"55", 55, true, "55%", 55, Color::scoreBlue, 1},
        {"79", 79, true, "79%", 79, Color::scoreBlue, 1},
        {"80", 80, true, "80%", 80, Color::goodGreen, 1},
        {"beyond 100", 130, true, "100%", 100, Color::goodGreen, 1},
        {"below 0", -5, true, "0%", 4, Color::cautionOrange, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DayScoreColumn column
            = dayScoreColumn({.id = {}, .label = QStringLiteral("M"), .score = row.score, .hasData = row.hasData});
        EXPECT_EQ(column.value, QString::fromLatin1(row.value));
        EXPECT_EQ(column.barHeight, row.height);
        EXPECT_EQ(column.color, row.color);
        EXPECT_EQ(column.opacity, row.opacity);
    }
}

TEST(InsightsView, AWeekWithGapsShowsGreyBarsForItsEmptyDays)
{
    HistoryScreensWorld world;
    world.weekWithGaps();
    InsightsView view(world.kit, world.insights, insightsColumns);
    // Columns run from Monday, so index 0 is the 17th, 2 is Wednesday the 19th and 3 is today.
    const QList<DayScoreColumn>& columns = view.dayBars().columns();
    ASSERT_EQ(columns.size(), 7);
    EXPECT_EQ(columns[0].value, QStringLiteral("72%"));
    EXPECT_EQ(columns[1].value, QStringLiteral(" "));
    EXPECT_EQ(columns[1].opacity, 0.2);
    // A monitored day with a score of 0 is not an empty day: it shows its value and an orange bar,
    // where Tuesday has a blank value and a faint bar.
    EXPECT_EQ(columns[2].value, QStringLiteral("0%"));
    EXPECT_EQ(columns[2].barHeight, 4);
    EXPECT_EQ(columns[2].color, Color::cautionOrange);
    EXPECT_TRUE(columns[3].isToday);
    // The row keeps its height whatever the bars.
    EXPECT_EQ(view.dayBars().height(), DayScoreBars::rowHeight);
    // Seven columns of 40 with six gaps of 10 fill the width of 340, so the third starts at 2 *
    // (40 + 10) = 100. Its bar is 4 tall and ends 4 above the label, hence the two subtractions.
    const auto geometry = dayScoreGeometry(columns, 7 * 40 + 6 * 10);
    EXPECT_EQ(geometry[2].bar, QRectF(100, geometry[2].label.top() - 4 - 4, 40, 4));
}

TEST(InsightsView, TheMovementCardWithoutBreaksOrAPriorWeek)
{
    HistoryScreensWorld world;
    world.weekWithGaps();
    // Adds a Tuesday session without a break. Monday's break is then the only one of the week, too
    // far back to carry a streak to today.
    world.store({HistoryScreensWorld::session(HistoryScreensWorld::berlinAt(18, 9), 10, 0.8, 0)});
    InsightsView view(world.kit, world.insights, insightsColumns);
    StatCard& breaks = *view.movementTiles()[0];
    StatCard& streak = *view.movementTiles()[1];
    EXPECT_EQ(breaks.content().value, QStringLiteral("1"));
    // The week before was not monitored: no caption, and the label ends after the count.
    EXPECT_FALSE(breaks.content().caption.has_value());
    EXPECT_EQ(accessibleName(breaks), QStringLiteral("Breaks taken this week, 1."));
    EXPECT_EQ(streak.content().value, QStringLiteral("0 days"));
    EXPECT_EQ(streak.content().caption, QStringLiteral("Starts with your next break"));
    EXPECT_EQ(accessibleName(streak), world.insights.movementStreakText());
    EXPECT_TRUE(view.insightCard().isHidden());

    HistoryScreensWorld calm;
    // Here the week before was monitored but had no breaks, so the caption says "0 last week". In
    // the first world nothing was monitored then, and the caption is absent.
    calm.weekWithoutBreaks();
    InsightsView none(calm.kit, calm.insights, insightsColumns);
    EXPECT_EQ(none.movementTiles()[0]->content().value, QStringLiteral("0"));
    EXPECT_EQ(none.movementTiles()[0]->content().caption, QStringLiteral("0 last week"));
    EXPECT_EQ(accessibleName(*none.movementTiles()[0]), QStringLiteral("Breaks taken this week, 0. 0 last week."));
    EXPECT_EQ(none.breaksText().text(), calm.insights.breaksText());
    EXPECT_TRUE(none.breaksText().text().startsWith(QStringLiteral("No breaks recorded this week.")));
    EXPECT_FALSE(none.insightCard().isHidden());
    EXPECT_EQ(none.insightText().text(), QStringLiteral("A calm week \u2014 no nudges needed. Lovely work."));
}

TEST(InsightsView, TheFullWeeksTilesAndComparison)
{
    HistoryScreensWorld world;
    world.fullWeek();
    InsightsView view(world.kit, world.insights, insightsColumns);
    const char* const titles[] = {"Posture score", "Monitored", "Nudges", "Sessions"};
    // Four sessions of 40 minutes make 2h 40m, and three nudges in each make 12. The shares 0.88,
    // 0.8, 0.79 and 0.55 average 0.755, shown as 76%.
    const char* const values[] = {"76%", "2h 40m", "12", "4"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(view.statTiles()[i]->content().title, QString::fromLatin1(titles[i]));
        EXPECT_EQ(view.statTiles()[i]->content().value, QString::fromLatin1(values[i]));
        EXPECT_FALSE(view.statTiles()[i]->content().caption.has_value());
    }
    EXPECT_EQ(view.statGrid().column(), insightsColumns);
    EXPECT_EQ(accessibleName(*view.movementTiles()[0]), QStringLiteral("Breaks taken this week, 8. 1 last week."));
    // The comparison takes the weeks' totals: from 20 nudges to 12 is 40% fewer. It does not weigh
    // them by monitored time, which was 60 minutes before and 160 now.
    EXPECT_EQ(view.insightText().text(),
        QStringLiteral("Nudges down 40% vs last week \u2014 your posture habit is sticking."));
}

TEST(InsightsView, ShowingTheViewRefreshesTheModel)
{
    HistoryScreensWorld world;
    InsightsView view(world.kit, world.insights, insightsColumns);
    EXPECT_FALSE(view.emptyWeekCard().isHidden());
    // Written behind the history store's back, so nothing but the view's showing tells the model.
    world.container->mainContext().insert(
        HistoryScreensWorld::session(HistoryScreensWorld::berlinAt(18, 9), 30, 0.8, 1));
    ASSERT_TRUE(world.container->mainContext().save().has_value());
    // The view gets its show event, which triggers the refresh, without a window appearing on the
    // screen.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    // The refresh has to finish before the widgets are read.
    HistoryScreensWorld::settle();
    EXPECT_TRUE(view.emptyWeekCard().isHidden());
    EXPECT_EQ(view.statTiles()[3]->content().value, QStringLiteral("1"));
}
