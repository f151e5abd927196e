/*
 * Stores one session and checks that the screens, the tray, the widget and the score intent all
 * round its day to the same figure. storeToday writes to the history store and then runs the
 * scheduler, so both the view models and the published widget snapshot are up to date before
 * anything is read. The table then collects each place's text or number next to the expected one.
 * The session sits on a rounding edge, so a place that works out the percentage in its own way
 * shows 57 instead of 58.
 */
#include "app/engine/SharedStateController.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/screen_models/HistoryTrendViewModel.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/screen_models/InsightsViewModel.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "app/shell/ShortcutIntents.h"
#include "app/storage/HistoryStore.h"
#include "tests/shell/ContainerFixture.h"
#include "tests/support/QStringPrinter.h"
#include "widget/MacPostureProvider.h"
#include "widget/MacPostureWidgetView.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace stelvane {
namespace {

// One day, read back from every place that shows its score. 2501.25 s good of 4350 s is
// exactly 57.5 %, which good ÷ total × 100 computes as 57.4999… and rounds down.
class DayScoreWiringTest : public test::ContainerFixture {
protected:
    // Set in the constructor body, when the member already exists, so the pointer is in place
    // before SetUp calls build().
    DayScoreWiringTest() { intents = &shortcutIntents; }

    void SetUp() override
    {
        container = build();
        container->start();
        test::settle();
    }

    // The day's only session, ending now (Wednesday 8 March 2023, 21:26 in Berlin).
    PostureSession storeToday(double good, double poor)
    {
        // The start is counted back from the end by good plus poor, so the two durations fill the
        // session exactly. With 2501.25 and 1848.75 that is 4350 s, or 72.5 minutes, which from
        // 21:26 stays well inside the same day.
        const PostureSession session{.startDate = start.addingSeconds(-(good + poor)),
            .endDate = start,
            .goodPostureDuration = good,
            .poorPostureDuration = poor};
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(container->historyStore().insertSessions({session}).has_value());
        test::settle();
        // The widget's snapshot is published on the scheduler's next turn.
        scheduler.runDue();
        return session;
    }

    const HistoryCalendarDay& todayCell() const
    {
        const QList<HistoryCalendarDay>& days = container->history().calendarMonth().days;
        // The member pointer serves as the predicate, so the first day whose isToday is true is
        // taken.
        const auto today = std::ranges::find_if(days, &HistoryCalendarDay::isToday);
        EXPECT_NE(today, days.end());
        return *today;
    }

    // What the widget program shows: the suite read and rolled over as it does, then drawn.
    QString widgetHeadline() const
    {
        // The store is made over the same appGroup that the platform fake hands to the app, so the
        // provider reads what the container published. It therefore depends on storeToday having
        // run the scheduler first.
        const MacPostureProvider provider([this] { return SharedSnapshotStore(platform.appGroup); }, scheduler);
        const MacPostureEntry entry = provider.snapshot(container->calendar());
        // A fixed locale keeps the percent text the same on every machine.
        return macPostureWidgetContent(
            entry, WidgetFamily::systemSmall, ColorScheme::light, LocaleFormat(QLocale(QStringLiteral("en_GB"))))
            .headline.text;
    }

    // Declared before container, so it is destroyed after it and the pointer set in the
    // constructor stays valid while the container is torn down.
    ShortcutIntents shortcutIntents{QDBusConnection(QString())};
    std::unique_ptr<AppContainer> container;
};

TEST_F(DayScoreWiringTest, EveryScreenShowsTheSameScoreForTheSameDay)
{
    // Both durations are multiples of a quarter and so exact in binary. Any rounding error comes
    // from the percentage arithmetic, not from the input.
    const PostureSession session = storeToday(2501.25, 1848.75);
    // A missing score becomes "none", which shows up as an ordinary mismatch in the table instead
    // of an access to an empty optional.
    const auto number
        = [](std::optional<int> score) { return score ? QString::number(*score) : QStringLiteral("none"); };
    const DailyTrendPoint& trendToday = container->trend().points().back();
    const QList<DayBar> bars = container->insights().dayBars();
    const auto barToday = std::ranges::find_if(bars, &DayBar::isToday);
    ASSERT_NE(barToday, bars.end());

    struct Row {
        const char* name;
        QString shown;
        QString expected;
    };
    // Numbers and finished texts are compared as strings, so one loop covers them all. The session
    // row also fixes how the length is cut: 4350 s is 72.5 minutes and reads "1h 12m", with the
    // half minute dropped. If the intent fails, value_or supplies an empty answer, whose sentence
    // can't match.
    const Row rows[] = {
        {"Today's ring", number(container->dashboard().todayScore()), QStringLiteral("58")},
        {"Today's week tile", number(container->dashboard().thisWeekScore()), QStringLiteral("58")},
        {"tray ring", number(container->menuBar().scorePercent()), QStringLiteral("58")},
        {"tray Today cell", container->menuBar().todayScoreText(), QStringLiteral("58%")},
        {"History calendar cell", container->history().cellText(todayCell()).score, QStringLiteral("58%")},
        {"History month average", number(container->history().calendarMonth().stats.averageScore),
            QStringLiteral("58")},
        {"History session row", HistoryViewModel::sessionSummaryText(session),
            QStringLiteral("1h 12m · 58% good posture")},
        {"Trends point", QString::number(trendToday.score), QStringLiteral("58")},
        {"Insights day bar", QString::number(barToday->score), QStringLiteral("58")},
        {"Insights week", container->insights().weekScoreText(), QStringLiteral("58%")},
        {"widget snapshot", QString::number(container->sharedState().makeSnapshot().todayScore), QStringLiteral("58")},
        {"widget", widgetHeadline(), QStringLiteral("58%")},
        {"--intent score", shortcutIntents.perform(ShortcutIntent::todayScore).value_or(IntentAnswer{}).sentence,
            QStringLiteral("Today's posture score is 58%.")},
    };
    // EXPECT lets the loop go on after a mismatch, and the trace names the place, so one run lists
    // each place that disagrees.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.shown, row.expected);
    }
    // Only the score part of the label is checked; the rest of its wording is left open.
    EXPECT_TRUE(container->history().dayAccessibilityLabel(todayCell()).contains(u"score 58 percent"));
}

} // namespace
} // namespace stelvane
