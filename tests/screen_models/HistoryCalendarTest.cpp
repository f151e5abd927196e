/*
 * Checks the month calendar of HistoryViewModel: which cells a page has, how far the months can
 * move, how selection and keyboard focus travel, and how the texts read. A test puts sessions in
 * the history, makes a model, and then reads calendarMonth() after each move, click or reload.
 * Many tables run their rows on one model, so a row starts on the page and focus the row before it
 * left, and the order of the rows matters. Where a table makes a model for each row, it empties
 * the history at the end of the row instead. The clock and the calendar belong to the fixture, and
 * the tests about days and zones change them.
 */
#include "app/screen_models/HistoryViewModel.h"
#include "tests/screen_models/HistoryModelFixture.h"
#include "tests/support/QStringPrinter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace stelvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::berlin;
using test::local;
using test::sessionAt;

// A session with the given monitored and good time, nudges and average load.
PostureSession sessionWith(Date start, double monitored, double good, qint64 nudges = 0, double loadKg = 5.4)
{
    // Poor time is whatever is left of the monitored time, so good must not exceed monitored. The
    // end follows from the start, which leaves no pause within the session.
    return PostureSession{.startDate = start,
        .endDate = start.addingSeconds(monitored),
        .goodPostureDuration = good,
        .poorPostureDuration = monitored - good,
        .warningCount = nudges,
        .averageNeckLoadKg = loadKg};
}

QList<Date> datesOf(const QList<HistoryCalendarDay>& days)
{
    QList<Date> dates;
    for (const HistoryCalendarDay& day : days) {
        dates.append(day.date);
    }
    return dates;
}

// Finds the cell whose date is exactly the given instant, so pass the start of a day. A date that
// is not on the page fails the test but still returns the first cell, which keeps the reference
// valid as long as the page has cells. The reference points into the model's page, so fetch the
// cell again after the page changes.
const HistoryCalendarDay& cellOn(const HistoryViewModel& model, Date date)
{
    const QList<HistoryCalendarDay>& days = model.calendarMonth().days;
    const auto found = std::ranges::find(days, date, &HistoryCalendarDay::date);
    EXPECT_NE(found, days.end());
    return found == days.end() ? days.front() : *found;
}

class HistoryCalendarTest : public test::HistoryModelFixture {
protected:
    // Switches the calendar before the model is made.
    void useCalendar(const char* zone, QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates))
    {
        m_zone = zone;
        m_locale = std::move(locale);
        // The reload comes after both members are set, so that it can pick them up. A failed
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(m_calendars.reload());
    }
};

TEST_F(HistoryCalendarTest, aPageIsWholeWeeksFromMondayAndOnlyTheShownMonthsDaysCarrySummaries)
{
    // June 2024 begins on a Saturday, July 2024 on a Monday; today is Thursday 20 June.
    storeQuietly({sessionAt(berlin(5, 31, 9)), sessionAt(berlin(6, 20, 9)), sessionAt(berlin(7, 1, 9))});
    const auto model = makeModel();

    const HistoryCalendarMonth& june = model->calendarMonth();
    EXPECT_EQ(june.start, berlin(6, 1));
    // Five days from Monday 27 May to 31 May and the 30 days of June make 35 cells. June ends on a
    // Sunday, so no days trail it.
    ASSERT_EQ(june.days.size(), 35);
    EXPECT_EQ(june.days.front().date, berlin(5, 27));
    EXPECT_EQ(june.days.back().date, berlin(6, 30));
    EXPECT_EQ(june.weekdaySymbols, (QStringList{u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s}));
    const HistoryCalendarDay& leading = cellOn(*model, berlin(5, 31));
    EXPECT_FALSE(leading.isInVisibleMonth);
    EXPECT_EQ(leading.summary, std::nullopt); // May 31 has a session, but May is not shown
    EXPECT_EQ(model->cellText(leading), (HistoryCalendarCellText{u"31"_s, u"\u2014"_s, std::nullopt}));
    EXPECT_EQ(model->dayAccessibilityLabel(leading), u"Friday, May 31, no sessions recorded"_s);
    const HistoryCalendarDay& today = cellOn(*model, berlin(6, 20));
    EXPECT_TRUE(today.isToday);
    EXPECT_FALSE(today.isFuture);
    EXPECT_TRUE(today.summary);
    // Today is neither past nor future: the future begins with the 21st.
    EXPECT_TRUE(cellOn(*model, berlin(6, 21)).isFuture);
    EXPECT_FALSE(cellOn(*model, berlin(6, 19)).isFuture);
    // Of the three stored sessions only the one on 20 June falls in the shown month.
    EXPECT_EQ(june.stats.trackedDayCount, 1);

    // A session in a later month extends the calendar past the current month.
    ASSERT_TRUE(model->canShowNextMonth());
    model->moveMonth(1);
    const HistoryCalendarMonth& july = model->calendarMonth();
    EXPECT_EQ(july.start, berlin(7, 1));
    EXPECT_EQ(july.days.front().date, berlin(7, 1)); // no leading cells
    // July's 31 days start on a Monday and need five weeks, so four days of August fill the page.
    EXPECT_EQ(july.days.size(), 35);
    EXPECT_TRUE(july.days.front().summary);
    EXPECT_FALSE(model->canShowNextMonth());
}

TEST_F(HistoryCalendarTest, withoutSessionsThereAreNoBoundsAndTheShownMonthStays)
{
    storeQuietly({sessionAt(berlin(3, 12, 9))});
    const auto model = makeModel();
    // The clock stands in June, so three months back is March, the month of the only session.
    model->moveMonth(-3);
    ASSERT_EQ(model->visibleMonthStart(), berlin(3, 1));

    model->deleteAll();

    EXPECT_EQ(model->monthBounds(), std::nullopt);
    EXPECT_FALSE(model->canShowPreviousMonth());
    EXPECT_FALSE(model->canShowNextMonth());
    // With no bounds there is nowhere to move to, so neither the step nor the reload may jump to
    // the current month.
    model->moveMonth(1);
    model->reload();
    EXPECT_EQ(model->visibleMonthStart(), berlin(3, 1));
    EXPECT_EQ(model->calendarMonth().start, berlin(3, 1));
    EXPECT_EQ(model->monthSummaryText(model->calendarMonth().stats), u"No sessions this month"_s);
}

TEST_F(HistoryCalendarTest, monthMovesStayWithinTheOldestMonthAndTheCurrentOne)
{
    storeQuietly({sessionAt(berlin(3, 12, 9)), sessionAt(berlin(6, 3, 9))});
    const auto model = makeModel();
    // The lower bound is the month of the oldest session, the upper one the current month. Both
    // are month starts, not the days of the sessions.
    EXPECT_EQ(model->monthBounds(), (HistoryViewModel::MonthBounds{berlin(3, 1), berlin(6, 1)}));

    struct Row {
        const char* name;
        int step;
        Date shown;
        bool previous;
        bool next;
    };
    // The steps add up on one model: from June two back is April, one more is March, and the next
    // has no effect. A step past a bound lands on it instead of being refused, so 40 from March
    // gives June. The extreme int values guard the month arithmetic, since adding to the largest
    // or negating the smallest would overflow.
    const Row rows[] = {
        {"current month", 0, berlin(6, 1), true, false},
        {"two back", -2, berlin(4, 1), true, true},
        {"the oldest month", -1, berlin(3, 1), false, true},
        {"no further back", -1, berlin(3, 1), false, true},
        {"a large step lands on the upper bound", 40, berlin(6, 1), true, false},
        {"a large step lands on the lower bound", -40, berlin(3, 1), false, true},
        {"the largest step forward", std::numeric_limits<int>::max(), berlin(6, 1), true, false},
        {"the largest step back", std::numeric_limits<int>::min(), berlin(3, 1), false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        model->moveMonth(row.step);
        EXPECT_EQ(model->visibleMonthStart(), row.shown);
        EXPECT_EQ(model->calendarMonth().start, row.shown);
        EXPECT_EQ(model->canShowPreviousMonth(), row.previous);
        EXPECT_EQ(model->canShowNextMonth(), row.next);
    }

    // The oldest sessions go: the next reload brings the page back within the bounds.
    model->moveMonth(-1);
    ASSERT_EQ(model->visibleMonthStart(), berlin(3, 1));
    // Takes its own copy of the list, because the loop removes sessions from the history while
    // walking it.
    const auto stored = m_history.allSessions().value();
    for (const PostureSession& session : stored) {
        if (session.startDate < berlin(4, 1)) {
            removeQuietly(session.id);
        }
    }
    model->reload();
    // With the March session gone the oldest is the one of 3 June, so both bounds are June and the
    // page has to leave March.
    EXPECT_EQ(model->visibleMonthStart(), berlin(6, 1));
}

TEST_F(HistoryCalendarTest, theMonthsAverageIsWeightedByMonitoredTime)
{
    struct Row {
        const char* name;
        QList<PostureSession> sessions;
        HistoryCalendarMonthStats stats;
        QString summary;
    };
    // The average is good time over monitored time: (1800 + 600) / (3600 + 600) = 0.571, so 57,
    // where the mean of the two days' scores would be 75. 3042 / 3600 is 0.845 and rounds up to
    // 85. A day whose session has no monitored time still counts as tracked, but gives no average,
    // and the text leaves that part out.
    const Row rows[] = {
        {"57, not the mean of 50 and 100",
            {sessionWith(berlin(6, 3, 9), 3600.0, 1800.0), sessionWith(berlin(6, 4, 9), 600.0, 600.0)}, {2, 4200.0, 57},
            u"2 days tracked \u00B7 1h 10m \u00B7 57% average"_s},
        {"84.5 rounds up", {sessionWith(berlin(6, 3, 9), 3600.0, 3042.0)}, {1, 3600.0, 85},
            u"1 day tracked \u00B7 1h \u00B7 85% average"_s},
        {"tracked days of no monitored time", {sessionWith(berlin(6, 3, 9), 0.0, 0.0)}, {1, 0.0, std::nullopt},
            u"1 day tracked \u00B7 0m"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        storeQuietly(row.sessions);
        // A session of the month before, shown as a leading cell, counts for nothing.
        storeQuietly({sessionWith(berlin(5, 31, 9), 600.0, 0.0)});
        const auto model = makeModel();
        EXPECT_EQ(model->calendarMonth().stats, row.stats);
        EXPECT_EQ(HistoryViewModel::monthSummaryText(model->calendarMonth().stats), row.summary);
        // Clears the history for the next row, whose totals would otherwise include these
        // sessions.
        const QList<PostureSession> stored = m_history.allSessions().value();
        for (const PostureSession& session : stored) {
            removeQuietly(session.id);
        }
    }
}

TEST_F(HistoryCalendarTest, aClickFocusesAnyDayButSelectsOnlyADayWithSessions)
{
    storeQuietly({sessionAt(berlin(6, 10, 9), 600.0, {{60.0, 12.0, 10.0}}), sessionAt(berlin(5, 31, 9))});
    const auto model = makeModel();
    // The spy is attached after the model is made, so signals from its construction are not
    // counted.
    QSignalSpy changed(model.get(), &ScreenModel::changed);

    model->selectDay(cellOn(*model, berlin(6, 10)));
    EXPECT_EQ(model->selectedCalendarDay(), berlin(6, 10));
    EXPECT_EQ(model->focusedCalendarDay(), berlin(6, 10));
    EXPECT_TRUE(model->selectedDayTimeline());
    // Selection and focus change together here, and the click sends one signal for both.
    EXPECT_EQ(changed.count(), 1);

    struct Row {
        const char* name;
        Date clicked;
        std::optional<Date> selected;
    };
    // The rows follow on from the click on 10 June. The next two clicks move only the focus, and
    // the selection stays on the 10th; 31 May does have a session, but as a leading cell it
    // carries no summary. Clicking the selected day again clears the selection and keeps the
    // focus.
    const Row rows[] = {
        {"a day without sessions", berlin(6, 11), berlin(6, 10)},
        {"a leading day whose month has sessions there", berlin(5, 31), berlin(6, 10)},
        {"the selected day again", berlin(6, 10), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        model->selectDay(cellOn(*model, row.clicked));
        EXPECT_EQ(model->focusedCalendarDay(), row.clicked);
        ASSERT_TRUE(model->focusedDay());
        EXPECT_EQ(model->focusedDay()->date, row.clicked);
        EXPECT_EQ(model->selectedCalendarDay(), row.selected);
    }
    EXPECT_EQ(model->selectedDayTimeline(), std::nullopt);
    EXPECT_EQ(model->selectedDaySeries(), std::nullopt);
    // One signal from the first click and one from each of the three rows, so moving the focus
    // alone signals too.
    EXPECT_EQ(changed.count(), 4);

    // The focus survives a reload; a month move clears it with the selection.
    model->selectDay(cellOn(*model, berlin(6, 10)));
    model->reload();
    EXPECT_EQ(model->focusedCalendarDay(), berlin(6, 10));
    // The month before is allowed because of the session on 31 May; without it the step would be
    // held at June and nothing would show the clearing.
    model->moveMonth(-1);
    EXPECT_EQ(model->focusedCalendarDay(), std::nullopt);
    EXPECT_EQ(model->selectedCalendarDay(), std::nullopt);
    EXPECT_EQ(model->focusedDay(), std::nullopt);
}

TEST_F(HistoryCalendarTest, arrowsCrossThePagesEdgesOntoTheNewMonthsFirstOrLastDay)
{
    // May 2024 runs Mon 29 April ... Sun 2 June, June 2024 Mon 27 May ... Sun 30 June; May
    // and June are the months allowed.
    storeQuietly({sessionAt(berlin(5, 14, 9)), sessionAt(berlin(6, 10, 9))});
    const auto model = makeModel();
    struct Row {
        const char* name;
        Date page;
        Date focused;
        CalendarFocusDirection direction;
        Date shown;
        std::optional<Date> expected;
    };
    // An arrow that leaves the page lands on the nearest edge of the new month, not one or seven
    // days away: up from 29 May would be 22 May but gives 31 May, and right from 2 June on May's
    // page gives 1 June, not 3 June. Where the new month is not allowed, page and focus both stay.
    // Within a page the step is the plain one, also onto future days and from a leading cell: 27
    // May down is 3 June.
    const Row rows[] = {
        {"left from the first cell", berlin(6, 1), berlin(5, 27), CalendarFocusDirection::left, berlin(5, 1),
            berlin(5, 31)},
        {"up from the first row", berlin(6, 1), berlin(5, 29), CalendarFocusDirection::up, berlin(5, 1), berlin(5, 31)},
        {"right from the last cell", berlin(5, 1), berlin(6, 2), CalendarFocusDirection::right, berlin(6, 1),
            berlin(6, 1)},
        {"down from the last row", berlin(5, 1), berlin(5, 30), CalendarFocusDirection::down, berlin(6, 1),
            berlin(6, 1)},
        {"left before the oldest month", berlin(5, 1), berlin(4, 29), CalendarFocusDirection::left, berlin(5, 1),
            berlin(4, 29)},
        {"up before the oldest month", berlin(5, 1), berlin(5, 3), CalendarFocusDirection::up, berlin(5, 1),
            berlin(5, 3)},
        {"right past the last allowed month", berlin(6, 1), berlin(6, 30), CalendarFocusDirection::right, berlin(6, 1),
            berlin(6, 30)},
        {"down past the last allowed month", berlin(6, 1), berlin(6, 25), CalendarFocusDirection::down, berlin(6, 1),
            berlin(6, 25)},
        {"right onto a future day", berlin(6, 1), berlin(6, 20), CalendarFocusDirection::right, berlin(6, 1),
            berlin(6, 21)},
        {"down onto a leading day's week", berlin(6, 1), berlin(5, 27), CalendarFocusDirection::down, berlin(6, 1),
            berlin(6, 3)},
        {"up within the page", berlin(5, 1), berlin(5, 14), CalendarFocusDirection::up, berlin(5, 1), berlin(5, 7)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // With only May and June allowed, one step back gives May and one step forward gives June,
        // whichever page the last row left.
        model->moveMonth(row.page == berlin(5, 1) ? -1 : 1);
        ASSERT_EQ(model->visibleMonthStart(), row.page);
        // A click is used to place the focus, since it works on cells without sessions as well.
        model->selectDay(cellOn(*model, row.focused));
        ASSERT_EQ(model->focusedCalendarDay(), row.focused);
        model->moveFocus(row.direction);
        EXPECT_EQ(model->visibleMonthStart(), row.shown);
        EXPECT_EQ(model->focusedCalendarDay(), row.expected);
    }

    // A month moved by the focus clears the selected day.
    model->moveMonth(1);
    model->selectDay(cellOn(*model, berlin(6, 10)));
    ASSERT_EQ(model->selectedCalendarDay(), berlin(6, 10));
    // The 27th of May is a leading cell without a summary, so this moves the focus to the first
    // cell and leaves 10 June selected. The arrow then crosses into May.
    model->selectDay(cellOn(*model, berlin(5, 27)));
    model->moveFocus(CalendarFocusDirection::left);
    EXPECT_EQ(model->selectedCalendarDay(), std::nullopt);
    EXPECT_EQ(model->selectedDayTimeline(), std::nullopt);

    // Nothing focused yet: the first day of the month.
    model->moveMonth(1);
    // The month move above cleared the focus. The first arrow only places it, so up does not lead
    // into May.
    model->moveFocus(CalendarFocusDirection::up);
    EXPECT_EQ(model->focusedCalendarDay(), berlin(6, 1));
}

TEST_F(HistoryCalendarTest, theGridTakesFocusOnTodayTheLatestDayWithSessionsOrTheFirstDay)
{
    // Today is Sunday 2 June, the last trailing cell of May's page.
    m_clock.setWallClock(berlin(6, 2, 12));
    storeQuietly({sessionAt(berlin(3, 5, 9)), sessionAt(berlin(3, 12, 9)), sessionAt(berlin(5, 14, 9))});
    const auto model = makeModel();
    QSignalSpy changed(model.get(), &ScreenModel::changed);
    struct Row {
        const char* name;
        int step;
        Date focused;
    };
    // The steps run from June to May, back to March and on to April. Today wins wherever it is on
    // the page, so May gives 2 June and not its own session on the 14th. March has sessions on the
    // 5th and the 12th and gives the later one; April has none and gives its first day.
    const Row rows[] = {
        {"today inside the page", 0, berlin(6, 2)},
        {"today as a trailing cell", -1, berlin(6, 2)},
        {"the latest day with sessions", -2, berlin(3, 12)},
        {"the first day of a month without sessions", 1, berlin(4, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        model->moveMonth(row.step);
        // Chooses a day only while nothing is focused, which holds for each row because the month
        // move before it clears the focus.
        model->ensureFocusedDay();
        EXPECT_EQ(model->focusedCalendarDay(), row.focused);
    }
    const qsizetype before = changed.count();
    model->selectDay(cellOn(*model, berlin(4, 9)));
    model->ensureFocusedDay();
    EXPECT_EQ(model->focusedCalendarDay(), berlin(4, 9));
    // The one new signal comes from the click. With a day already focused, ensureFocusedDay()
    // keeps it and stays quiet.
    EXPECT_EQ(changed.count(), before + 1);
}

TEST_F(HistoryCalendarTest, changedFollowsThePageAndStaysQuietWhenNothingMoved)
{
    storeQuietly({sessionAt(berlin(5, 14, 9)), sessionAt(berlin(6, 10, 9))});
    const auto model = makeModel();
    QSignalSpy changed(model.get(), &ScreenModel::changed);

    model->reload();
    model->moveMonth(1); // already on the last month: the page is rebuilt the same
    EXPECT_EQ(changed.count(), 0);

    model->moveMonth(-1);
    EXPECT_EQ(changed.count(), 1);

    // A new session on a shown day changes the page at the next reload.
    store({sessionAt(berlin(5, 20, 9))});
    // The model hears of the stored session through the event loop, so the page is not up to date
    // until the queued calls have run.
    test::runQueued();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(cellOn(*model, berlin(5, 20)).summary);

    // A new day moves today's mark at the container's reload.
    model->moveMonth(1);
    EXPECT_EQ(changed.count(), 3);
    // Half past midnight in Berlin is still 20 June in UTC, so the mark moves only if the day is
    // taken in the calendar's zone.
    m_clock.setWallClock(berlin(6, 21, 0, 30));
    model->reload();
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(cellOn(*model, berlin(6, 21)).isToday);
    EXPECT_FALSE(cellOn(*model, berlin(6, 21)).isFuture);
}

TEST_F(HistoryCalendarTest, textsFollowTheLocale)
{
    // Thursday 20 June 2024 at noon; the session started 9:05 on Thursday 13 June.
    const PostureSession session = sessionWith(berlin(6, 13, 9, 5), 1500.0, 1200.0, 3, 9.0);
    const DailyPostureSummary belowNeutral{.day = berlin(6, 13), .averageNeckLoadKg = 5.0};
    struct Row {
        const char* locale;
        QString monthTitle;
        QString dayLabel;
        QString dayTitle;
        QString sessionStart;
        QString sessionTitle;
        QString yesterdayTitle;
        QString addedLoad;
        QString belowNeutralLoad;
    };
    // The load is 9.0 - 5.4 = 3.6 kg, shown as 4 kg, or 7.9 lb, shown as 8 lb; 5.0 kg lies below
    // neutral and shows zero. The score is 1200 / 1500 = 80 percent. Dates and times follow the
    // locale, down to the German month names, while words such as Yesterday, session and nudges
    // stay English.
    const Row rows[] = {
        {"en_US", u"June 2024"_s, u"Thursday, June 13, 1 session, 25m, score 80 percent, 3 nudges"_s, u"Thu, Jun 13"_s,
            u"Jun 13, 9:05\u202FAM"_s, u"Thu, Jun 13, 9:05\u202FAM"_s, u"Yesterday, 9:05\u202FAM"_s, u"+~8 lb"_s,
            u"+~0 lb"_s},
        {"en_GB", u"June 2024"_s, u"Thursday, 13 June, 1 session, 25m, score 80 percent, 3 nudges"_s, u"Thu, 13 Jun"_s,
            u"13 Jun, 09:05"_s, u"Thu, 13 Jun, 09:05"_s, u"Yesterday, 09:05"_s, u"+~4 kg"_s, u"+~0 kg"_s},
        {"de_DE", u"Juni 2024"_s, u"Donnerstag, 13. Juni, 1 session, 25m, score 80 percent, 3 nudges"_s,
            u"Do., 13. Juni"_s, u"13. Juni, 09:05"_s, u"Do., 13. Juni, 09:05"_s, u"Yesterday, 09:05"_s, u"+~4 kg"_s,
            u"+~0 kg"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        useCalendar("Europe/Berlin", QLocale(QString::fromLatin1(row.locale)));
        storeQuietly({session});
        const auto model = makeModel();
        const HistoryCalendarDay& day = cellOn(*model, berlin(6, 13));
        ASSERT_TRUE(day.summary);

        EXPECT_EQ(model->monthTitle(), row.monthTitle);
        EXPECT_EQ(model->dayAccessibilityLabel(day), row.dayLabel);
        // A title goes by the calendar day and not by the time: 18:00 names the 13th, and 23:59 is
        // still Today although the clock stands at noon.
        EXPECT_EQ(model->dayTitle(berlin(6, 13, 18)), row.dayTitle);
        EXPECT_EQ(model->dayTitle(berlin(6, 20, 23, 59)), u"Today"_s);
        EXPECT_EQ(model->sessionStartText(session), row.sessionStart);
        EXPECT_EQ(model->sessionTitle(session), row.sessionTitle);
        EXPECT_EQ(model->sessionAccessibilityLabel(session), row.sessionStart + u", 25m, score 80 percent, 3 nudges"_s);
        EXPECT_EQ(model->sessionAddedLoadText(session), row.addedLoad);
        EXPECT_EQ(model->dayAddedLoadText(*day.summary), row.addedLoad);
        EXPECT_EQ(model->dayAddedLoadText(belowNeutral), row.belowNeutralLoad);
        PostureSession yesterday = session;
        yesterday.startDate = berlin(6, 19, 9, 5);
        EXPECT_EQ(model->sessionTitle(yesterday), row.yesterdayTitle);
        // Removed so that the next row stores it afresh and its day again has one session.
        removeQuietly(session.id);
    }
}

TEST_F(HistoryCalendarTest, countsDurationsAndScoresInTheRowTexts)
{
    const auto model = makeModel();
    struct Row {
        const char* name;
        PostureSession session;
        QString summary;
        QString daySummary;
        HistoryCalendarCellText cell;
    };
    // 2925 of 3900 s is 75 percent. With no monitored time the session's score depends on its
    // nudges, 100 without and 0 with them, while the day's cell shows 100 percent either way. The
    // count takes the singular only for one, and 1000 has no thousands separator.
    const Row rows[] = {
        {"one of each", sessionWith(berlin(6, 3, 9), 3900.0, 2925.0, 1), u"1h 5m \u00B7 75% good posture"_s,
            u"1 session \u00B7 1h 5m \u00B7 1 nudge"_s, {u"3"_s, u"75%"_s, u"1 session \u00B7 1h 5m"_s}},
        {"nothing monitored", sessionWith(berlin(6, 3, 9), 0.0, 0.0), u"0m \u00B7 100% good posture"_s,
            u"1 session \u00B7 0m \u00B7 0 nudges"_s, {u"3"_s, u"100%"_s, u"1 session \u00B7 0m"_s}},
        {"nothing monitored but a nudge", sessionWith(berlin(6, 3, 9), 0.0, 0.0, 1000), u"0m \u00B7 0% good posture"_s,
            u"1 session \u00B7 0m \u00B7 1000 nudges"_s, {u"3"_s, u"100%"_s, u"1 session \u00B7 0m"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DailyPostureSummary summary = DailyPostureSummary::make(berlin(6, 3), {row.session});
        EXPECT_EQ(HistoryViewModel::sessionSummaryText(row.session), row.summary);
        EXPECT_EQ(HistoryViewModel::daySummaryText(summary), row.daySummary);
        // The cell is built by hand, so its text can be checked without storing a session or
        // moving the page to that month.
        EXPECT_EQ(model->cellText(HistoryCalendarDay{.date = berlin(6, 3),
                      .isInVisibleMonth = true,
                      .isToday = false,
                      .isFuture = false,
                      .summary = summary}),
            row.cell);
    }
    const DailyPostureSummary several{.day = berlin(6, 3),
        .sessionCount = 12,
        .totalMonitoredTime = 7200.0,
        .goodPostureTime = 3600.0,
        .warningCount = 2};
    // A full number of hours drops the minutes, so 7200 s reads 2h.
    EXPECT_EQ(HistoryViewModel::daySummaryText(several), u"12 sessions \u00B7 2h \u00B7 2 nudges"_s);
    const DailyPostureSummary infinite{
        .day = berlin(6, 3), .averageNeckLoadKg = std::numeric_limits<double>::infinity()};
    EXPECT_EQ(model->dayAddedLoadText(infinite), u"\u2014"_s);
}

TEST_F(HistoryCalendarTest, daysThatAreNot24HoursLong)
{
    struct Row {
        const char* name;
        const char* zone;
        Date now;
        Date sessionStart;
        Date cellDate; // the start of the session's day
        qsizetype cells;
    };
    // Adding 24 hours to a midnight goes wrong on these days. In Berlin 31 March 2024 has 23 hours
    // and 27 October has 25, so 23:30 on the latter is 24.5 hours after its midnight and would
    // fall into the next cell. Where midnight was skipped, the cell's date is 01:00, the first
    // moment of that day.
    const Row rows[] = {
        {"Berlin's 23-hour day", "Europe/Berlin", berlin(3, 20, 12), berlin(3, 31, 23, 30), berlin(3, 31), 35},
        {"Berlin's 25-hour day", "Europe/Berlin", berlin(10, 20, 12), berlin(10, 27, 23, 30), berlin(10, 27), 35},
        // Sao Paulo skipped midnight on 4 November 2018: that day began at 01:00.
        {"a day without a midnight", "America/Sao_Paulo", local("America/Sao_Paulo", 2018, 11, 20, 12),
            local("America/Sao_Paulo", 2018, 11, 4, 10), local("America/Sao_Paulo", 2018, 11, 4, 1), 35},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        useCalendar(row.zone);
        m_clock.setWallClock(row.now);
        const PostureSession session = sessionWith(row.sessionStart, 600.0, 600.0);
        storeQuietly({session});
        const auto model = makeModel();

        const QList<Date> dates = datesOf(model->calendarMonth().days);
        ASSERT_EQ(dates.size(), row.cells);
        const qsizetype index = dates.indexOf(row.cellDate);
        // The index is used below, so the row must stop here if the day has no cell.
        ASSERT_GE(index, 0);
        EXPECT_TRUE(model->calendarMonth().days[index].summary);
        EXPECT_EQ(model->calendarMonth().stats.trackedDayCount, 1);
        // Each cell is the start of the day after the one before.
        const Calendar& calendar = m_calendars.current();
        for (qsizetype i = 0; i < dates.size(); ++i) {
            // A list stepped by fixed 24 hours would drift off the starts of days after a clock
            // change. The ordinals then show that no day is skipped or doubled.
            EXPECT_EQ(calendar.startOfDay(dates[i]), dates[i]) << i;
            if (i > 0) {
                EXPECT_EQ(*calendar.dayOrdinal(dates[i]), *calendar.dayOrdinal(dates[i - 1]) + 1) << i;
            }
        }
        // The click has to find the day by its real start, which for Sao Paulo is 01:00.
        model->selectDay(model->calendarMonth().days[index]);
        EXPECT_EQ(model->selectedCalendarDay(), row.cellDate);
        removeQuietly(session.id);
    }
}

TEST_F(HistoryCalendarTest, theShownMonthStaysTheSameMonthWhenTheZoneMovesWest)
{
    const auto model = makeModel();
    ASSERT_EQ(model->visibleMonthStart(), berlin(6, 1));

    useCalendar("America/New_York");
    // Here the calendar changes under a living model, which takes it up through the event loop.
    test::runQueued();

    // The start of 1 June in Berlin is 18:00 on 31 May in New York. A model that kept only that
    // instant would now show May, so the month has to be carried over and its start worked out
    // again in the new zone.
    EXPECT_EQ(model->visibleMonthStart(), local("America/New_York", 2024, 6, 1));
    EXPECT_EQ(model->calendarMonth().start, local("America/New_York", 2024, 6, 1));
    EXPECT_EQ(model->monthTitle(), u"June 2024"_s);
}

} // namespace
} // namespace stelvane
