/*
 * Fixes how the history of one calendar week turns into scores, bars, labels and sentences. A case
 * stores sessions first and builds the model afterwards, because the model reads the history as it
 * is made and storeQuietly does not tell a living model about new rows. After that a model catches
 * up by a raised revision, by moving to another week or by a reloaded calendar. Dates are given as
 * wall-clock times in a named zone, so the week borders can be checked to the second.
 */
#include "app/screen_models/InsightsViewModel.h"

#include "app/foundation/CalendarSource.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "tests/screen_models/HistoryModelFixture.h"
#include "tests/support/TestCalendar.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace stelvane {
namespace {

// Reads the figures as wall-clock time in the zone, so the same arguments give different instants
// for different zones. The zone name must be one QTimeZone knows.
Date local(const char* zone, int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return Date::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(QByteArray(zone))));
}

Date berlin(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return local("Europe/Berlin", year, month, day, hour, minute, second);
}

// Ten minutes, three quarters of them good.
PostureSession sessionAt(Date start, qint64 breaks = 0, qint64 nudges = 0)
{
    // The good and poor seconds add up to the 600 between start and end, 450 + 150, so such a
    // session alone scores 450 / 600 = 75%. Tests that change one of the two must change the other
    // as well to keep the sum.
    return PostureSession{.id = QUuid::createUuid(),
        .startDate = start,
        .endDate = start.addingSeconds(600.0),
        .goodPostureDuration = 450.0,
        .poorPostureDuration = 150.0,
        .warningCount = nudges,
        .breaksTaken = breaks};
}

// The model over the shared history fixture (noon on Thursday 20 June 2024 in Berlin).
class InsightsViewModelTest : public test::HistoryStoreFixture {
protected:
    // Call it after the history, clock and zone are set. What is stored quietly later stays unseen
    // until something refreshes the model.
    std::unique_ptr<InsightsViewModel> makeModel()
    {
        return std::make_unique<InsightsViewModel>(
            InsightsViewModel::Sources{.history = m_history, .clock = m_clock, .calendars = m_calendars});
    }
};

TEST_F(InsightsViewModelTest, anEmptyWeekScoresFullWithSevenBarsWithoutData)
{
    // Monday is the 17th and Sunday the 23rd. With no session in the week before either, there is
    // nothing to compare with, so both texts about last week are absent instead of showing a zero.
    const auto model = makeModel();
    EXPECT_EQ(model->weekScoreText(), QStringLiteral("100%"));
    EXPECT_EQ(model->weekSessionCountText(), QStringLiteral("0"));
    EXPECT_EQ(model->priorWeekText(), std::nullopt);
    EXPECT_EQ(model->weekComparisonText(), std::nullopt);
    // The dash stands between thin spaces (U+2009), which look like ordinary ones in a failure
    // message. The month is written once because both ends fall in June.
    EXPECT_EQ(model->weekRangeLabel(), QStringLiteral("Jun 17\u2009\u2013\u200923"));

    const QList<DayBar> bars = model->dayBars();
    // Stops here on a wrong count, since the letters and the index of today mean nothing then.
    ASSERT_EQ(bars.size(), 7);
    QString letters;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        letters += bars[i].label;
        EXPECT_FALSE(bars[i].hasData);
        // An empty day scores 100 just like a perfect one, so hasData is what tells the two apart.
        EXPECT_EQ(bars[i].score, 100);
        // Bars run from Monday, which puts Thursday the 20th at index 3.
        EXPECT_EQ(bars[i].isToday, i == 3) << i;
    }
    EXPECT_EQ(letters, QStringLiteral("MTWTFSS"));
}

TEST_F(InsightsViewModelTest, theWeekAddsUpItsDaysAndFollowsTheHistorysRevision)
{
    const auto model = makeModel();
    QSignalSpy changed(model.get(), &ScreenModel::changed);
    PostureSession poor = sessionAt(berlin(2024, 6, 18, 9));
    // Still 600 seconds in total, but 50 / 600 is 8.3%, which shows as 8.
    poor.goodPostureDuration = 50.0;
    poor.poorPostureDuration = 550.0;
    storeQuietly({sessionAt(berlin(2024, 6, 17, 9)), sessionAt(berlin(2024, 6, 17, 14)), poor});
    // Two revisions in the same turn must lead to a single change signal. The sessions were stored
    // quietly, so the revision is what tells the model to look again.
    m_history.setRevision(m_history.revision() + 1);
    m_history.setRevision(m_history.revision() + 1);
    // Delivers the queued calls without running an event loop. The null receiver means the objects
    // of this thread, and MetaCall limits it to queued invocations.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->weekSessionCountText(), QStringLiteral("3"));
    // 950 s good of 1800 s.
    EXPECT_EQ(model->weekScoreText(), QStringLiteral("53%"));
    // The week's 53% comes from adding up seconds, not from averaging days: the bars show 75 for
    // Monday (900 of 1200 s) and 8 for Tuesday, whose mean would be about 42.
    const QList<DayBar> bars = model->dayBars();
    EXPECT_TRUE(bars[0].hasData);
    EXPECT_EQ(bars[0].score, 75);
    EXPECT_EQ(bars[1].score, 8);
    EXPECT_FALSE(bars[2].hasData);
}

TEST_F(InsightsViewModelTest, breakAndStreakSentences)
{
    struct Case {
        QList<int> breakDays; // days of June 2024 with one break each
        const char* breaks;
        const char* streak;
    };
    // Without a break today the streak still stands: in the last case it runs from the 16th to the
    // 19th while the clock says the 20th. The breaks sentence names the streak when it is longer
    // than a day, and its count stays within this week.
    const Case cases[] = {
        {{},
            "No breaks recorded this week. The best posture is the next posture \u2014 standing up for a moment "
            "counts.",
            "Movement streak, none yet. Starts with your next break."},
        {{20}, "1 break taken this week. Getting up is doing the work.",
            "Movement streak, 1 day in a row with a break."},
        // Sunday the 16th is last week's: four days in a row, three breaks this week.
        {{16, 17, 18, 19}, "3 breaks taken, across 4 days in a row. Getting up is doing the work.",
            "Movement streak, 4 days in a row with a break."},
    };
    for (const Case& c : cases) {
        // The cases share one store. A break left over from the 20th would turn the last case into
        // five days in a row and four breaks.
        m_history.deleteAllSessions().value();
        QList<PostureSession> sessions;
        for (int day : c.breakDays) {
            sessions.append(sessionAt(berlin(2024, 6, day, 10), 1));
        }
        storeQuietly(sessions);
        const auto model = makeModel();
        EXPECT_EQ(model->breaksText(), QString::fromUtf8(c.breaks)) << c.breakDays.size();
        EXPECT_EQ(model->movementStreakText(), QString::fromUtf8(c.streak)) << c.breakDays.size();
    }
}

// A session on Wednesday 12 June carries last week's nudges and one on Wednesday 19 June this
// week's.
TEST_F(InsightsViewModelTest, nudgesAreComparedWithTheWeekBefore)
{
    struct Case {
        qint64 before;
        qint64 now;
        std::optional<QString> text;
    };
    // The percentage is the drop against last week, rounded half up: from 8 to 7 is 12.5%, shown
    // as 13. A rise from zero has no base for a comparison and gives no text, while zero in both
    // weeks has a sentence of its own. A rise from a base above zero is told without a number.
    const Case cases[] = {
        {10, 7, QStringLiteral("Nudges down 30% vs last week \u2014 your posture habit is sticking.")},
        {3, 2, QStringLiteral("Nudges down 33% vs last week \u2014 your posture habit is sticking.")},
        {8, 7, QStringLiteral("Nudges down 13% vs last week \u2014 your posture habit is sticking.")},
        {0, 4, std::nullopt},
        {0, 0, QStringLiteral("A calm week \u2014 no nudges needed. Lovely work.")},
        {5, 5, QStringLiteral("Steady week \u2014 about the same as last week. Keep showing up.")},
        {2, 6, QStringLiteral("A few more nudges than last week \u2014 every reset still counts.")},
    };
    for (const Case& c : cases) {
        m_history.deleteAllSessions().value();
        storeQuietly({sessionAt(berlin(2024, 6, 12, 9), 2, c.before), sessionAt(berlin(2024, 6, 19, 9), 0, c.now)});
        const auto model = makeModel();
        EXPECT_EQ(model->weekComparisonText(), c.text) << c.before << " " << c.now;
        // This text counts breaks, not nudges. The earlier session has two in each case, so it
        // stays the same whatever the nudges do.
        EXPECT_EQ(model->priorWeekText(), QStringLiteral("2 last week"));
    }
}

TEST_F(InsightsViewModelTest, movingBetweenWeeksRefreshesButNotPastThisWeek)
{
    const auto model = makeModel();
    storeQuietly({sessionAt(berlin(2024, 6, 12, 9), 1)});

    // At this week there is nothing later: no refresh, so the quietly stored session stays unseen.
    QSignalSpy changed(model.get(), &ScreenModel::changed);
    // The model refuses to go below zero weeks back and returns before refreshing. The zero prior
    // breaks below prove it, since a refresh would have found the session of 12 June.
    model->showNextWeek();
    EXPECT_EQ(model->weeksBack(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model->breaksPriorWeek(), 0);

    // Moving refreshes at once, so the signal is counted without delivering queued calls.
    model->showPreviousWeek();
    EXPECT_EQ(model->weeksBack(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->weekRangeLabel(), QStringLiteral("Jun 10\u2009\u2013\u200916"));
    EXPECT_EQ(model->breaksThisWeek(), 1);
    EXPECT_EQ(model->weekSessionCountText(), QStringLiteral("1"));
    // Today is the 20th, outside the shown week of 10 to 16 June, so no bar may be marked, not
    // even the Thursday one.
    for (const DayBar& bar : model->dayBars()) {
        EXPECT_FALSE(bar.isToday);
    }

    // Coming back refreshes too: the break of 12 June now counts for the week before.
    model->showNextWeek();
    EXPECT_EQ(model->weeksBack(), 0);
    EXPECT_EQ(model->breaksPriorWeek(), 1);
    EXPECT_EQ(model->breaksThisWeek(), 0);
}

// The locale's interval form: each shared field once, the years only across a new year.
TEST(InsightsWeekLabel, followsTheLocalesIntervalForm)
{
    struct Case {
        const char* locale;
        Date now;
        const char16_t* label;
    };
    // The weeks around these days run from Monday 3 to Sunday 9 March 2025, from 31 March to 6
    // April 2025, and from 29 December 2025 to 4 January 2026.
    const Date sameMonth = berlin(2025, 3, 5, 12);
    const Date acrossMonths = berlin(2025, 4, 2, 12);
    const Date acrossYears = berlin(2026, 1, 1, 12);
    // Where the day numbers stand side by side, as in 3–9 Mar, the dash has no spaces; where a
    // month or year comes between them it is set in thin spaces. American English puts the month
    // first and so takes the spaced form even within one month.
    const Case cases[] = {
        {"en_GB", sameMonth, u"3\u20139 Mar"},
        {"en_GB", acrossMonths, u"31 Mar\u2009\u2013\u20096 Apr"},
        {"en_GB", acrossYears, u"29 Dec 2025\u2009\u2013\u20094 Jan 2026"},
        {"en_US", sameMonth, u"Mar 3\u2009\u2013\u20099"},
        {"en_US", acrossMonths, u"Mar 31\u2009\u2013\u2009Apr 6"},
        {"en_US", acrossYears, u"Dec 29, 2025\u2009\u2013\u2009Jan 4, 2026"},
        {"de_DE", sameMonth, u"3.\u20139. M\u00E4rz"},
        {"de_DE", acrossMonths, u"31. M\u00E4rz\u2009\u2013\u20096. Apr."},
        {"de_DE", acrossYears, u"29. Dez. 2025\u2009\u2013\u20094. Jan. 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Monday is passed explicitly, so the American rows do not start their week on Sunday and
        // all three locales label the same seven days.
        const CalendarSource calendars{
            test::calendarIn("Europe/Berlin", Qt::Monday, QLocale(QString::fromLatin1(c.locale)))};
        const VirtualScheduler clock{c.now};
        // The container stays empty, as the label depends on the clock and calendar alone. It is
        // declared before the history that works on its context, so it is destroyed after it.
        const auto container = ModelContainer::open(ModelConfiguration::temporary()).value();
        HistoryStore history(container->mainContext(), clock, calendars.current());
        const InsightsViewModel model({.history = history, .clock = clock, .calendars = calendars});
        EXPECT_EQ(model.weekRangeLabel(), QString::fromUtf16(c.label));
    }
}

// Summer time starts on Sunday 31 March 2024 in Berlin, so that week is 167 hours long.
TEST_F(InsightsViewModelTest, theWeekEndsAtMondayMidnightAcrossADaylightSavingChange)
{
    m_clock.setWallClock(berlin(2024, 4, 3, 12));
    // The last second of Sunday and the first of Monday, one second apart. Adding 168 hours to
    // Monday 25 March 00:00 would land on 1 April 01:00 and pull the second session into the wrong
    // week.
    storeQuietly({sessionAt(berlin(2024, 3, 31, 23, 59, 59), 2), sessionAt(berlin(2024, 4, 1), 5)});
    const auto model = makeModel();
    EXPECT_EQ(model->breaksPriorWeek(), 2);
    EXPECT_EQ(model->breaksThisWeek(), 5);
    // Days are ordered from Monday to Sunday, so front is 1 April and back is 31 March.
    EXPECT_EQ(model->summary().perDay.front().sessionCount, 1);
    EXPECT_EQ(model->priorSummary().perDay.back().sessionCount, 1);
    EXPECT_EQ(model->weekRangeLabel(), QStringLiteral("Apr 1\u2009\u2013\u20097"));
}

// Thursday 03:00 in Berlin is still Wednesday evening in New York.
TEST_F(InsightsViewModelTest, aNewTimeZoneMovesTodaysBar)
{
    m_clock.setWallClock(berlin(2024, 6, 20, 3));
    storeQuietly({sessionAt(berlin(2024, 6, 19, 2))});
    const auto model = makeModel();
    EXPECT_TRUE(model->dayBars()[3].isToday);

    // The wall clock does not move; the same instant is now Wednesday 21:00. The reload makes the
    // calendars take up the new zone, and the model has followed by the time it returns, since the
    // bars are read without delivering queued calls.
    m_zone = "America/New_York";
    ASSERT_TRUE(m_calendars.reload());
    const QList<DayBar> bars = model->dayBars();
    EXPECT_TRUE(bars[2].isToday);
    EXPECT_FALSE(bars[3].isToday);
    // 02:00 in Berlin was 20:00 on Tuesday in New York.
    EXPECT_TRUE(bars[1].hasData);
    // The week now starts at midnight in New York, six hours after midnight in Berlin.
    EXPECT_EQ(model->summary().weekStart, local("America/New_York", 2024, 6, 17));
}

} // namespace
} // namespace stelvane
