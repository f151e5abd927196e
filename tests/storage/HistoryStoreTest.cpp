/*
 * Tests HistoryStore over a temporary store, with a virtual clock that stands still in the
 * afternoon of a Berlin summer day. Sessions go in through the model context or through the
 * history, and come back as lists, as day and week summaries, or as a plain count of table rows.
 * Comparing the reads with that count separates what is pending from what is saved. Failed saves
 * are made with a trigger that aborts inserts or deletes, and failed reads by renaming or dropping
 * the table.
 */
#include "app/storage/HistoryStore.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SessionTable.h"
#include "tests/storage/StoreFixtures.h"
#include "tests/support/TestCalendar.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace stelvane {
namespace {

Date local(const char* zone, int year, int month, int day, int hour, int minute)
{
    // The zone sets the offset for each date, so two equal wall times on either side of a clock
    // change are not a multiple of 24 hours apart.
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(QByteArray(zone))));
}

// The year defaults to 2024, when Berlin's clocks changed on 31 March and 27 October; the day and
// week cases are built around those two dates.
Date berlin(int month, int day, int hour, int minute, int year = 2024)
{
    return local("Europe/Berlin", year, month, day, hour, minute);
}

using test::calendarIn;

// All of the time counts as good posture, so seconds is both the length and the monitored time.
// The default identifier is made anew at each call, so sessions built without one are not copies
// of each other.
PostureSession sessionAt(Date start, double seconds = 600.0, QUuid id = QUuid::createUuid())
{
    return PostureSession{
        .id = id, .startDate = start, .endDate = start.addingSeconds(seconds), .goodPostureDuration = seconds};
}

// Keeps the order of the list, so one comparison checks both which sessions came back and how they
// were sorted.
std::vector<Date> startsOf(const QList<PostureSession>& sessions)
{
    std::vector<Date> starts;
    for (const PostureSession& session : sessions) {
        starts.push_back(session.startDate);
    }
    return starts;
}

// Members are destroyed in reverse order: the history goes first, then the container whose context
// it was built on, and the clock last. Keep the declarations in this order.
class HistoryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = ModelContainer::open(ModelConfiguration::temporary());
        ASSERT_TRUE(opened.has_value());
        m_container = std::move(*opened);
        m_history = std::make_unique<HistoryStore>(context(), m_clock, calendarIn("Europe/Berlin"));
    }

    ModelContext& context() { return m_container->mainContext(); }
    HistoryStore& history() { return *m_history; }
    // Counts table rows, so pending changes are left out and duplicates are counted one by one. A
    // failed count gives -1, which no test expects.
    qint64 savedRows() { return SessionTable::rowCount(context().database()).value_or(-1); }
    // Saves through the context and not through the history, so revision and the failure flags
    // stay as they were. A failed ASSERT here leaves only this helper; the calling test goes on.
    void store(const QList<PostureSession>& sessions)
    {
        for (const PostureSession& session : sessions) {
            context().insert(session);
        }
        ASSERT_TRUE(context().save().has_value());
    }
    // Both triggers are named refuse, so accept can drop either one, and a second cannot be
    // created before the first is dropped.
    void refuse(SqlText trigger) { ASSERT_TRUE(context().database().execute(trigger).has_value()); }
    void accept() { ASSERT_TRUE(context().database().execute("DROP TRIGGER refuse").has_value()); }

    // A Wednesday. Tests that ask for today or pass m_clock.now() expect sessions of this date in
    // Berlin.
    VirtualScheduler m_clock{berlin(6, 12, 15, 0)};
    std::unique_ptr<ModelContainer> m_container;
    std::unique_ptr<HistoryStore> m_history;
};

// A TEMP trigger belongs to this connection and is not written to the store. ABORT fails the
// running statement with the given text, which is how "disk is full" reaches the error messages
// and the log.
constexpr SqlText refuseInserts = "CREATE TEMP TRIGGER refuse BEFORE INSERT ON ZPOSTURESESSION "
                                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END";
// Fires for each row about to be deleted, so it refuses nothing on an empty table; a test has to
// store rows first.
constexpr SqlText refuseDeletes = "CREATE TEMP TRIGGER refuse BEFORE DELETE ON ZPOSTURESESSION "
                                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END";

struct UniqueCase {
    const char* name;
    // Identifier letter, end minute after 10:00, monitored seconds; the index is the tag.
    std::vector<std::tuple<char, int, double>> sessions;
    // Indices into sessions, in the order the result must have.
    std::vector<int> kept;
};

class UniqueSessionsTest : public ::testing::TestWithParam<UniqueCase> { };

TEST_P(UniqueSessionsTest, KeepsTheBestRankedRecordOfEachIdentifier)
{
    QHash<char, QUuid> ids;
    QList<PostureSession> sessions;
    for (const auto& [letter, endMinute, seconds] : GetParam().sessions) {
        // A letter met again reuses its identifier, which is what makes two entries copies of one
        // session.
        if (!ids.contains(letter)) {
            ids.insert(letter, QUuid::createUuid());
        }
        const Date end = berlin(6, 12, 10, endMinute);
        // The list index becomes the start date, so the third entry starts at Date{2.0} and the
        // survivors can be read back as indices. The end date is set apart from it, since the end
        // takes part in the ranking.
        sessions.append(PostureSession{.id = ids.value(letter),
            .startDate = Date{static_cast<double>(sessions.size())},
            .endDate = end,
            .goodPostureDuration = seconds});
    }
    std::vector<Date> expected;
    for (const int index : GetParam().kept) {
        expected.push_back(Date{static_cast<double>(index)});
    }
    EXPECT_EQ(startsOf(HistoryStore::uniqueSessions(sessions)), expected);
}

// The later end wins, then the longer monitored time, and a full tie keeps the earlier entry. In
// replacerTakesItsOwnPlace the second A ends at 10:05 and beats the first, so the result is {1,
// 2}: the winner stays where it stood and does not move into the place of the copy it beat. In
// earlierCopyLaterInTheList 900 seconds do not help the second entry, because its end at 10:00 is
// before 10:05.
INSTANTIATE_TEST_SUITE_P(Cases, UniqueSessionsTest,
    ::testing::Values(UniqueCase{"laterEndWins", {{'A', 0, 600}, {'A', 5, 300}}, {1}},
        UniqueCase{"sameEndLongerWins", {{'A', 0, 600}, {'A', 0, 900}}, {1}},
        UniqueCase{"exactCopiesKeepTheFirst", {{'A', 0, 600}, {'A', 0, 600}}, {0}},
        UniqueCase{"replacerTakesItsOwnPlace", {{'A', 0, 600}, {'B', 0, 60}, {'A', 5, 600}}, {1, 2}},
        UniqueCase{"equalRankStaysInPlace", {{'A', 0, 600}, {'B', 0, 60}, {'A', 0, 600}}, {0, 1}},
        UniqueCase{"earlierCopyLaterInTheList", {{'A', 5, 600}, {'A', 0, 900}}, {0}},
        UniqueCase{"noRepeats", {{'A', 0, 600}, {'B', 0, 60}}, {0, 1}}),
    [](const ::testing::TestParamInfo<UniqueCase>& param) { return std::string(param.param.name); });

TEST_F(HistoryStoreTest, PruningDeletesLowerRankedCopiesAndKeepsExactCopiesOfTheBest)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    // For a, 9:50 plus 600 s ends at 10:00 and 10:00 plus 300 s ends at 10:05, so the shorter copy
    // wins on its end. Both copies of c end at 8:10, so the one with 900 s wins on length. The two
    // of b are equal in rank.
    store({sessionAt(berlin(6, 12, 9, 50), 600, a), sessionAt(berlin(6, 12, 10, 0), 300, a),
        sessionAt(berlin(6, 12, 9, 0), 600, b), sessionAt(berlin(6, 12, 9, 0), 600, b),
        sessionAt(berlin(6, 12, 8, 0), 600, c), sessionAt(berlin(6, 12, 7, 55), 900, c)});

    history().pruneDuplicates();

    // One row is left for a, two for b and one for c: a tie deletes neither copy.
    EXPECT_EQ(savedRows(), 4);
    EXPECT_EQ(history().session(a)->endDate, berlin(6, 12, 10, 5));
    EXPECT_EQ(history().session(c)->goodPostureDuration, 900.0);
    // Reads already passed over the lower-ranked copies, so removing them changes nothing a reader
    // gets and revision stays.
    EXPECT_EQ(history().revision(), 0);
    EXPECT_FALSE(history().lastSaveFailed());
}

TEST_F(HistoryStoreTest, PruningWithNothingToDeleteDoesNotSave)
{
    const QUuid b = QUuid::createUuid();
    store({sessionAt(berlin(6, 12, 9, 0), 600, b), sessionAt(berlin(6, 12, 9, 0), 600, b)});
    // This pending insert is the probe: a save made by the pruning would write it too, giving
    // three rows and no pending changes.
    context().insert(sessionAt(berlin(6, 12, 11, 0)));

    history().pruneDuplicates();

    EXPECT_TRUE(context().hasChanges());
    EXPECT_EQ(savedRows(), 2);
}

TEST_F(HistoryStoreTest, AFailedSaveIsFlaggedAndTheNextSaveWritesTheSession)
{
    QSignalSpy flagged(&history(), &HistoryStore::lastSaveFailedChanged);
    refuse(refuseInserts);
    context().insert(sessionAt(berlin(6, 12, 9, 0)));
    {
        test::LogCapture log;
        history().save();
        EXPECT_TRUE(log.contains(QStringLiteral("Saving history failed: disk is full")));
    }
    EXPECT_TRUE(history().lastSaveFailed());
    EXPECT_EQ(savedRows(), 0);
    // Still shown while it waits.
    EXPECT_EQ(history().sessionsOnDay(m_clock.now()).size(), 1);

    accept();
    // Nothing is inserted again here. The context kept the session pending after the failure, so a
    // plain save is enough to write it.
    history().save();
    EXPECT_FALSE(history().lastSaveFailed());
    // One signal for the flag going up and one for it coming down.
    EXPECT_EQ(flagged.count(), 2);
    EXPECT_EQ(savedRows(), 1);
}

TEST_F(HistoryStoreTest, BulkInsertMovesRevisionOnlyWhenItSaved)
{
    QSignalSpy moved(&history(), &HistoryStore::revisionChanged);
    // An empty list is a success that leaves revision alone.
    ASSERT_TRUE(history().insertSessions({}).has_value());
    EXPECT_EQ(history().revision(), 0);

    ASSERT_TRUE(history().insertSessions({sessionAt(berlin(6, 12, 9, 0)), sessionAt(berlin(6, 12, 10, 0))}));
    // The whole batch moves revision by one step, not by one for each session.
    EXPECT_EQ(history().revision(), 1);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(savedRows(), 2);
}

TEST_F(HistoryStoreTest, AFailedBulkInsertDropsItsRecordsButNotAnEarlierUnsavedSession)
{
    refuse(refuseInserts);
    context().insert(sessionAt(berlin(6, 12, 8, 0))); // a finished session whose save failed
    history().save();
    ASSERT_TRUE(history().lastSaveFailed());

    auto inserted = history().insertSessions({sessionAt(berlin(6, 12, 9, 0)), sessionAt(berlin(6, 12, 10, 0))});
    ASSERT_FALSE(inserted.has_value());
    EXPECT_TRUE(inserted.error().message.contains(QStringLiteral("disk is full")));
    EXPECT_EQ(history().revision(), 0);
    // The failed batch took back its own two inserts and left the older pending session in place.
    EXPECT_EQ(startsOf(history().sessionsOnDay(m_clock.now())), std::vector<Date>{berlin(6, 12, 8, 0)});

    accept();
    history().save();
    // Three rows here would mean that the refused batch had stayed pending and was written late.
    EXPECT_EQ(savedRows(), 1);
}

TEST_F(HistoryStoreTest, DeleteAllMovesRevisionEvenWhenItsSaveFails)
{
    // With nothing stored the call still moves revision and counts as a success.
    history().deleteAll();
    EXPECT_EQ(history().revision(), 1);
    EXPECT_FALSE(history().lastSaveFailed());

    store({sessionAt(berlin(6, 12, 9, 0)), sessionAt(berlin(6, 12, 10, 0))});
    refuse(refuseDeletes);
    history().deleteAll();
    EXPECT_EQ(history().revision(), 2);
    EXPECT_TRUE(history().lastSaveFailed());
    // The deletions stay pending after the refused save, so reads hide both sessions while their
    // rows are still in the table. The next save that gets through removes them.
    EXPECT_TRUE(history().sessionsOnDay(m_clock.now()).isEmpty());
    EXPECT_EQ(savedRows(), 2);

    accept();
    history().save();
    EXPECT_EQ(savedRows(), 0);
}

TEST_F(HistoryStoreTest, ARecordedSessionMovesRevisionAndStaysPendingWhenItsSaveFails)
{
    QSignalSpy moved(&history(), &HistoryStore::revisionChanged);
    refuse(refuseInserts);
    const auto refused = history().recordSession(sessionAt(berlin(6, 12, 9, 0)));
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("disk is full")));
    EXPECT_TRUE(history().lastSaveFailed());
    // Revision moves in spite of the error, because the pending session is already part of what
    // reads return. Compare the failed bulk insert, which withdraws its records and leaves
    // revision alone.
    EXPECT_EQ(history().revision(), 1);
    EXPECT_EQ(savedRows(), 0);

    accept();
    EXPECT_TRUE(history().recordSession(sessionAt(berlin(6, 12, 10, 0))).has_value());
    EXPECT_FALSE(history().lastSaveFailed());
    EXPECT_EQ(history().revision(), 2);
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(savedRows(), 2) << "the pending one is written with the next";
}

TEST_F(HistoryStoreTest, AllSessionsAreUniqueNewestFirstAndAFailedReadIsNoEmptyHistory)
{
    const QUuid a = QUuid::createUuid();
    PostureSession withSeries = sessionAt(berlin(6, 12, 11, 0));
    withSeries.sampleSeriesData
        = SessionSample::encodeSeries({{.elapsed = 0, .pitchDegrees = 1, .neckLoadKg = 5.4}}).value_or(QByteArray{});
    // The checks below tell a loaded series from an omitted one by whether it is empty, so a
    // failed encoding has to stop the test here.
    ASSERT_FALSE(withSeries.sampleSeriesData.isEmpty());
    // Both copies of a start at 9:00; the one with 900 s ends five minutes later and wins although
    // it was stored last.
    store({sessionAt(berlin(6, 11, 9, 0), 600, a), withSeries, sessionAt(berlin(6, 11, 9, 0), 900, a)});

    const auto all = history().allSessions(SessionFetch::Series::included);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(startsOf(*all), (std::vector<Date>{berlin(6, 12, 11, 0), berlin(6, 11, 9, 0)}));
    EXPECT_EQ(all->back().goodPostureDuration, 900.0);
    EXPECT_EQ(all->front().sampleSeriesData, withSeries.sampleSeriesData);
    const auto withoutSeries = history().allSessions();
    ASSERT_TRUE(withoutSeries.has_value());
    EXPECT_TRUE(withoutSeries->front().sampleSeriesData.isEmpty());

    // The same read succeeded just before, so this also shows that an earlier answer is not handed
    // out once the table is gone.
    ASSERT_TRUE(context().database().execute("DROP TABLE ZPOSTURESESSION").has_value());
    const auto broken = history().allSessions();
    ASSERT_FALSE(broken.has_value());
    EXPECT_TRUE(broken.error().message.contains(QStringLiteral("no such table")));
}

TEST_F(HistoryStoreTest, SessionByIdentifierGivesTheBestCopyOrNothing)
{
    const QUuid a = QUuid::createUuid();
    store({sessionAt(berlin(6, 12, 9, 0), 600, a), sessionAt(berlin(6, 12, 9, 0), 900, a)});
    // The copies end at 9:10 and 9:15, so the second wins on its end.
    EXPECT_EQ(history().session(a)->goodPostureDuration, 900.0);
    EXPECT_EQ(history().session(QUuid::createUuid()), std::nullopt);
}

struct DayCase {
    const char* name;
    const char* zone;
    // Some moment within the day; the bounds of the day have to be worked out from it in the given
    // zone.
    Date asked;
    std::vector<Date> starts;
    std::vector<Date> expected; // newest first
};

class SessionsOnDayTest : public HistoryStoreTest, public ::testing::WithParamInterface<DayCase> { };

TEST_P(SessionsOnDayTest, ADayRunsFromItsStartToTheNextDaysStart)
{
    const DayCase& row = GetParam();
    // SetUp left the history on Berlin time. The zone has to be changed before reading, because it
    // decides where each day begins and ends.
    history().setCalendar(calendarIn(row.zone));
    QList<PostureSession> sessions;
    for (const Date start : row.starts) {
        // Twenty minutes is long enough for a 23:59 start to end on the next day, where it must
        // not be counted.
        sessions.append(sessionAt(start, 1200));
    }
    store(sessions);
    EXPECT_EQ(startsOf(history().sessionsOnDay(row.asked)), row.expected);
    // Leaving out the series must not change which sessions are found or their order.
    EXPECT_EQ(startsOf(history().sessionsOnDay(row.asked, SessionFetch::Series::omitted)), row.expected);
}

// Clocks in Sao Paulo jumped from 0:00 to 1:00 on 4 November 2018, so that day has no midnight and
// starts at 1:00.
Date saoPaulo(int day, int hour, int minute)
{
    return local("America/Sao_Paulo", 2018, 11, day, hour, minute);
}

// A day taken as 24 hours from its start would fail here. On 27 October it would end at 23:00 and
// lose the 23:30 session; on 31 March it would run until 1:00 on 1 April and take in the 0:30
// session. The last case has a session at exactly 0:00 on 6 November, which is left out because
// the end of a day is exclusive.
INSTANTIATE_TEST_SUITE_P(Cases, SessionsOnDayTest,
    ::testing::Values(
        DayCase{"twentyFiveHourDay", "Europe/Berlin", berlin(10, 27, 12, 0),
            {berlin(10, 26, 23, 30), berlin(10, 27, 0, 30), berlin(10, 27, 23, 30), berlin(10, 28, 0, 10)},
            {berlin(10, 27, 23, 30), berlin(10, 27, 0, 30)}},
        DayCase{"twentyThreeHourDay", "Europe/Berlin", berlin(3, 31, 12, 0),
            {berlin(3, 30, 23, 50), berlin(3, 31, 0, 30), berlin(3, 31, 23, 30), berlin(4, 1, 0, 30)},
            {berlin(3, 31, 23, 30), berlin(3, 31, 0, 30)}},
        DayCase{"startedBeforeMidnightCountsForItsStartDay", "Europe/Berlin", berlin(6, 10, 8, 0),
            {berlin(6, 10, 23, 59), berlin(6, 11, 0, 5)}, {berlin(6, 10, 23, 59)}},
        DayCase{"dayWithoutMidnightBeginsLater", "America/Sao_Paulo", saoPaulo(4, 12, 0),
            {saoPaulo(3, 23, 30), saoPaulo(4, 1, 30), saoPaulo(4, 23, 30), saoPaulo(5, 0, 30)},
            {saoPaulo(4, 23, 30), saoPaulo(4, 1, 30)}},
        DayCase{"dayAfterAMissingMidnight", "America/Sao_Paulo", saoPaulo(5, 12, 0),
            {saoPaulo(4, 23, 30), saoPaulo(5, 0, 30), saoPaulo(6, 0, 0)}, {saoPaulo(5, 0, 30)}}),
    [](const ::testing::TestParamInfo<DayCase>& param) { return std::string(param.param.name); });

TEST_F(HistoryStoreTest, DailySummariesGroupUniqueSessionsByTheirStartDayNewestFirst)
{
    const QUuid copied = QUuid::createUuid();
    auto heavy = sessionAt(berlin(10, 27, 8, 0), 600, copied);
    heavy.averageNeckLoadKg = 8.0;
    auto light = sessionAt(berlin(10, 27, 23, 30), 1800);
    light.averageNeckLoadKg = 6.0;
    auto unmonitored = sessionAt(berlin(10, 25, 9, 0), 0);
    unmonitored.averageNeckLoadKg = 9.0;
    unmonitored.warningCount = 2;
    // The second session under the copied identifier ties with heavy in end and length, so the day
    // counts two sessions and 2,400 s, not three and 3,000 s.
    store({heavy, light, sessionAt(berlin(10, 27, 8, 0), 600, copied), unmonitored,
        sessionAt(berlin(10, 26, 23, 59), 120)});

    const auto summaries = history().dailySummaries();

    ASSERT_EQ(summaries.size(), 3);
    EXPECT_EQ(summaries[0].day, berlin(10, 27, 0, 0));
    EXPECT_EQ(summaries[0].sessionCount, 2);
    EXPECT_EQ(summaries[0].totalMonitoredTime, 2400.0);
    // The mean is weighted by monitored time: (8.0 * 600 + 6.0 * 1800) / 2400 = 6.5. A plain mean
    // would give 7.0.
    EXPECT_DOUBLE_EQ(summaries[0].averageNeckLoadKg, 6.5);
    EXPECT_EQ(summaries[1].day, berlin(10, 26, 0, 0));
    EXPECT_EQ(summaries[1].sessionCount, 1);
    EXPECT_EQ(summaries[2].day, berlin(10, 25, 0, 0));
    EXPECT_EQ(summaries[2].sessionCount, 1);
    EXPECT_EQ(summaries[2].warningCount, 2);
    // The only session of this day has no monitored time, so its 9.0 carries no weight and the
    // average falls back to 5.4. The session and its two warnings still count.
    EXPECT_EQ(summaries[2].averageNeckLoadKg, 5.4);
}

TEST_F(HistoryStoreTest, TodaySummaryIsNothingUntilASessionStartsToday)
{
    // The second session starts at the very midnight that ends today, so it belongs to tomorrow.
    store({sessionAt(berlin(6, 11, 22, 0)), sessionAt(berlin(6, 13, 0, 0))});
    EXPECT_EQ(history().todaySummary(), std::nullopt);

    // Midnight at the start of today is included, so both sessions count: 300 + 900 = 1,200 s.
    store({sessionAt(berlin(6, 12, 0, 0), 300), sessionAt(berlin(6, 12, 14, 0), 900)});
    const auto today = history().todaySummary();
    ASSERT_TRUE(today.has_value());
    EXPECT_EQ(today->day, berlin(6, 12, 0, 0));
    EXPECT_EQ(today->sessionCount, 2);
    EXPECT_EQ(today->totalMonitoredTime, 1200.0);
}

struct WeekCase {
    const char* name;
    Date asked;
    // The first weekday of the calendar passed to the call. The result has to start on a Monday
    // whatever this is.
    Qt::DayOfWeek callersFirstWeekday;
    Date weekStart;
};

class WeeklySummaryTest : public HistoryStoreTest, public ::testing::WithParamInterface<WeekCase> { };

TEST_P(WeeklySummaryTest, CoversTheMondayFirstWeekDayByDay)
{
    const WeekCase& row = GetParam();
    // One session on every day from the Sunday before to the Monday after the week.
    QList<PostureSession> sessions;
    // Day i gets 60 * (i + 2) seconds: 60 for the Sunday before, 120 to 480 within the week and
    // 540 for the Monday after. Since the lengths differ, a shifted day shows up in the sums.
    for (int i = -1; i < 8; ++i) {
        // Counting calendar days from around noon keeps each session clear of midnight, also in
        // weeks with a clock change.
        sessions.append(sessionAt(
            *calendarIn("Europe/Berlin").addingDays(row.weekStart.addingSeconds(12 * 3600), i), 60.0 * (i + 2)));
    }
    store(sessions);

    const auto week = history().weeklySummary(row.asked, calendarIn("Europe/Berlin", row.callersFirstWeekday));

    EXPECT_EQ(week.weekStart, row.weekStart);
    ASSERT_EQ(week.perDay.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(week.perDay[i].day, calendarIn("Europe/Berlin").addingDays(row.weekStart, i));
        EXPECT_EQ(week.perDay[i].sessionCount, 1);
        EXPECT_EQ(week.perDay[i].totalMonitoredTime, 60.0 * (i + 2));
    }
    // This is 60 * 35 = 2,100 s; either neighbouring day would raise it.
    EXPECT_EQ(week.totalMonitoredTime, 60.0 * (2 + 3 + 4 + 5 + 6 + 7 + 8));
}

// 16 June 2024 is a Sunday, so its week began on Monday the 10th; a week that followed the
// caller's Sunday start would begin on the 16th itself. The last two weeks each end on a day with
// a clock change: 27 October has 25 hours and 31 March has 23.
INSTANTIATE_TEST_SUITE_P(Cases, WeeklySummaryTest,
    ::testing::Values(WeekCase{"ofASunday", berlin(6, 16, 20, 0), Qt::Monday, berlin(6, 10, 0, 0)},
        WeekCase{"ofAMonday", berlin(6, 10, 0, 0), Qt::Monday, berlin(6, 10, 0, 0)},
        WeekCase{"callerWeeksStartOnSunday", berlin(6, 16, 20, 0), Qt::Sunday, berlin(6, 10, 0, 0)},
        WeekCase{"weekEndingInALongDay", berlin(10, 27, 23, 30), Qt::Monday, berlin(10, 21, 0, 0)},
        WeekCase{"weekWithAShortDay", berlin(3, 27, 12, 0), Qt::Monday, berlin(3, 25, 0, 0)}),
    [](const ::testing::TestParamInfo<WeekCase>& param) { return std::string(param.param.name); });

TEST_F(HistoryStoreTest, AWeekWithoutSessionsHasSevenEmptyDaysAndTheNeutralLoad)
{
    const auto week = history().weeklySummary(berlin(6, 12, 9, 0), calendarIn("Europe/Berlin"));
    EXPECT_EQ(week.weekStart, berlin(6, 10, 0, 0));
    ASSERT_EQ(week.perDay.size(), 7);
    // Days without sessions are still listed, and 5.4 stands in for an average over zero seconds.
    EXPECT_TRUE(std::ranges::all_of(week.perDay,
        [](const DailyPostureSummary& day) { return day.sessionCount == 0 && day.averageNeckLoadKg == 5.4; }));
    EXPECT_EQ(week.averageNeckLoadKg, 5.4);
}

TEST_F(HistoryStoreTest, AFailedReadIsFlaggedAndLoggedOnceUntilAReadWorksAgain)
{
    store({sessionAt(berlin(6, 12, 9, 0))});
    QSignalSpy flagged(&history(), &HistoryStore::lastReadFailedChanged);
    // Renaming hides the table but keeps its rows, so the reads can recover once it is renamed
    // back.
    ASSERT_TRUE(context().database().execute("ALTER TABLE ZPOSTURESESSION RENAME TO hidden").has_value());

    test::LogCapture log;
    EXPECT_TRUE(history().dailySummaries().isEmpty());
    EXPECT_TRUE(history().lastReadFailed());
    EXPECT_EQ(history().todaySummary(), std::nullopt);
    EXPECT_EQ(history().session(QUuid::createUuid()), std::nullopt);
    // Three reads failed, yet there is one signal and one log line: both come with the change of
    // the flag, not with each failure.
    EXPECT_EQ(flagged.count(), 1);
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral("Reading history failed: no such table: ZPOSTURESESSION")});

    ASSERT_TRUE(context().database().execute("ALTER TABLE hidden RENAME TO ZPOSTURESESSION").has_value());
    EXPECT_EQ(history().dailySummaries().size(), 1);
    EXPECT_FALSE(history().lastReadFailed());
    EXPECT_EQ(flagged.count(), 2);
}

TEST_F(HistoryStoreTest, AnUnreadableStoreReadsAsEmptyAndDeleteAllReportsIt)
{
    store({sessionAt(berlin(6, 12, 9, 0))});
    ASSERT_TRUE(context().database().execute("DROP TABLE ZPOSTURESESSION").has_value());

    EXPECT_TRUE(history().dailySummaries().isEmpty());
    EXPECT_EQ(history().todaySummary(), std::nullopt);
    EXPECT_TRUE(history().sessionsOnDay(m_clock.now()).isEmpty());
    EXPECT_TRUE(history().lastReadFailed());

    test::LogCapture log;
    history().deleteAll();
    EXPECT_TRUE(log.contains(QStringLiteral("Deleting history failed: no such table: ZPOSTURESESSION")));
    EXPECT_TRUE(history().lastSaveFailed());
    // When a save refused the deletion, the rows left the reads and revision moved. Here the reads
    // were empty before the call and still are, so it stays at 0.
    EXPECT_EQ(history().revision(), 0);
}

} // namespace
} // namespace stelvane
