/*
 * Checks the session list, the daily summaries, the selection and the selected day's detail that a
 * history model derives from the store. A new model reads the store at once; after that, a changed
 * revision or calendar queues a reload, which runQueued delivers, while reload and the setters act
 * directly. The quiet helpers change the store without touching the revision, so a test decides
 * when the model learns of it. Spies on the changed signal check that one update gives one
 * notification and that an update without effect gives none.
 */
#include "app/screen_models/HistoryViewModel.h"
#include "tests/screen_models/HistoryModelFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace stelvane {
namespace {

using test::berlin;
using test::idsOf;
using test::local;
using test::runQueued;
using test::sessionAt;
using HistoryViewModelTest = test::HistoryModelFixture;

TEST_F(HistoryViewModelTest, listsEachStoredSessionOnceNewestFirstByTheStoresRule)
{
    const PostureSession early = sessionAt(berlin(6, 10, 9));
    PostureSession longer = early;
    // The copy keeps the identifier of the first record, so the store is handed two records for
    // one session. They must merge into one entry, and the day's summary must count 1, not 2.
    longer.endDate = early.endDate.addingSeconds(300.0);
    const PostureSession late = sessionAt(berlin(6, 11, 9));
    storeQuietly({early, longer, late});

    const auto model = makeModel();

    EXPECT_EQ(idsOf(model->sessions()), (QList<QUuid>{late.id, early.id}));
    EXPECT_EQ(model->sessions()[1].endDate, longer.endDate); // the copy that ends later
    ASSERT_EQ(model->dailySummaries().size(), 2);
    EXPECT_EQ(model->dailySummaries()[0].day, berlin(6, 11));
    EXPECT_EQ(model->summariesByDay().at(berlin(6, 10)).sessionCount, 1);
}

TEST_F(HistoryViewModelTest, whatVanishedFromTheStoreLeavesTheSelectionAtTheNextReload)
{
    const PostureSession kept = sessionAt(berlin(6, 10, 9));
    const PostureSession gone = sessionAt(berlin(6, 11, 9));
    storeQuietly({kept, gone});
    const auto model = makeModel();
    model->setSelection({kept.id, gone.id});
    model->setSelectedCalendarDay(berlin(6, 11));
    // Makes sure the detail exists beforehand; otherwise the checks for nothing at the end would
    // pass without showing that the reload cleared it.
    ASSERT_TRUE(model->selectedDayTimeline());
    ASSERT_TRUE(model->selectedDaySummary());

    // The removal alone tells the model nothing; the revision change and the queued reload after
    // it do. The 11th then has no session left, so the selected day goes too, not just the
    // identifier.
    removeQuietly(gone.id);
    m_history.setRevision(m_history.revision() + 1);
    runQueued();

    EXPECT_EQ(model->selection(), QSet<QUuid>{kept.id});
    EXPECT_EQ(model->selectedCalendarDay(), std::nullopt);
    EXPECT_EQ(model->selectedDayTimeline(), std::nullopt);
    EXPECT_EQ(model->selectedDaySeries(), std::nullopt);
    EXPECT_EQ(model->selectedDaySummary(), std::nullopt);
}

TEST_F(HistoryViewModelTest, aSwitchOfViewModeSavesOnceAndStampsTheFirstCalibrationOnlyWhenDue)
{
    const Date earlier = berlin(1, 5, 8);
    struct Row {
        const char* name;
        HistoryViewMode stored;
        bool calibrated;
        std::optional<Date> firstCalibration;
        std::optional<Date> expectedFirstCalibration;
    };
    // The due date is read from the clock once, while this table is built, so the clock must stand
    // still while the rows run for the stamp to match exactly.
    const Row rows[] = {
        {"not calibrated: nothing to stamp", HistoryViewMode::list, false, std::nullopt, std::nullopt},
        {"calibrated without a date: stamped now", HistoryViewMode::calendar, true, std::nullopt, m_clock.now()},
        {"calibrated with a date: kept", HistoryViewMode::list, true, earlier, earlier},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryDefaults defaults;
        SettingsStore settings(defaults);
        AppSettings initial;
        initial.historyViewMode = row.stored;
        // A baseline pitch is what marks the settings as calibrated; the date alone does not
        // decide it.
        initial.baselinePitch = row.calibrated ? std::optional(0.1) : std::nullopt;
        initial.firstCalibrationDate = row.firstCalibration;
        settings.setSettings(initial);
        // Storing the initial settings has already written this key. Removing it means that the
        // key can reappear only through a save by the model, which the call with an unchanged mode
        // must not make.
        defaults.remove(SettingsStore::settingsKey);
        const auto model = makeModel(&settings);
        ASSERT_EQ(model->viewMode(), row.stored);
        QSignalSpy saved(&settings, &SettingsStore::settingsChanged);

        model->setViewMode(row.stored);
        EXPECT_FALSE(defaults.contains(SettingsStore::settingsKey));

        const HistoryViewMode other
            = row.stored == HistoryViewMode::list ? HistoryViewMode::calendar : HistoryViewMode::list;
        model->setViewMode(other);
        // The new mode and a due calibration date go out in one save, not one each. The values are
        // then loaded from the defaults to show that they were really written.
        EXPECT_EQ(saved.count(), 1);
        const auto stored = SettingsStore::load(defaults);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->historyViewMode, other);
        EXPECT_EQ(stored->firstCalibrationDate, row.expectedFirstCalibration);
    }
}

TEST_F(HistoryViewModelTest, withoutASettingsStoreTheModeStartsAsAListAndIsNeverSaved)
{
    MemoryDefaults defaults;
    SettingsStore settings(defaults);
    AppSettings calendarMode;
    calendarMode.historyViewMode = HistoryViewMode::calendar;
    settings.setSettings(calendarMode);
    const auto model = makeModel(nullptr);
    QSignalSpy changed(model.get(), &ScreenModel::changed);

    EXPECT_EQ(model->viewMode(), HistoryViewMode::list);
    model->setViewMode(HistoryViewMode::calendar);
    // Ends on the list so that a wrong save would show: the stored mode is calendar, and a last
    // switch to calendar would have hidden it.
    model->setViewMode(HistoryViewMode::list);

    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(SettingsStore::load(defaults)->historyViewMode, HistoryViewMode::calendar);
}

TEST_F(HistoryViewModelTest, deleteAllRunsWillDeleteAllFirstAndEndsEmpty)
{
    const PostureSession one = sessionAt(berlin(6, 10, 9));
    storeQuietly({one, sessionAt(berlin(6, 11, 9))});
    const auto model = makeModel();
    model->setSelection({one.id});
    std::vector<qsizetype> storedWhenWarned;
    // Records how many sessions the store holds at each call. A single entry of 2 therefore shows
    // both that the callback ran once and that nothing had been deleted by then.
    model->setWillDeleteAll([&] { storedWhenWarned.push_back(m_history.allSessions()->size()); });
    QSignalSpy changed(model.get(), &ScreenModel::changed);

    model->deleteAll();

    EXPECT_EQ(storedWhenWarned, std::vector<qsizetype>{2});
    EXPECT_TRUE(model->sessions().isEmpty());
    EXPECT_TRUE(model->dailySummaries().isEmpty());
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_EQ(changed.count(), 1);
    runQueued(); // the store's revision moved; the reload has already taken it in
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(HistoryViewModelTest, singleSelectedSessionNeedsExactlyOneListedIdentifier)
{
    const PostureSession a = sessionAt(berlin(6, 10, 9));
    const PostureSession b = sessionAt(berlin(6, 11, 9));
    storeQuietly({a, b});
    const auto model = makeModel();
    struct Row {
        const char* name;
        QSet<QUuid> selection;
        std::optional<QUuid> expected;
    };
    const Row rows[] = {
        {"nothing selected", {}, std::nullopt},
        {"two selected", {a.id, b.id}, std::nullopt},
        {"one identifier no longer listed", {QUuid::createUuid()}, std::nullopt},
        {"one listed", {a.id}, a.id},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        model->setSelection(row.selection);
        const auto single = model->singleSelectedSession();
        EXPECT_EQ(single ? std::optional(single->id) : std::nullopt, row.expected);
    }
    // A set has no order of its own, so the result must follow the list, newest first: the 11th
    // before the 10th.
    model->setSelection({b.id, a.id});
    EXPECT_EQ(idsOf(model->selectedSessions()), (QList<QUuid>{b.id, a.id})); // in list order
}

TEST_F(HistoryViewModelTest, aDayHoldsTheSessionsThatTouchItUpToTheNextDaysStart)
{
    struct Row {
        const char* name;
        Date day;
        Date start;
        double seconds;
        bool overlaps;
    };
    // A day runs from its midnight up to, but not including, the next one. Asking only for an end
    // after midnight would lose the session without length, and allowing an end at midnight would
    // admit the one that finishes there. The clock-change rows rule out adding 24 hours: from 31
    // March that reaches 01:00 on 1 April and would admit 00:30, and from 27 October it reaches
    // just 23:00 and would miss 23:30.
    const Row rows[] = {
        {"over midnight: the day it starts", berlin(6, 10), berlin(6, 10, 23, 30), 3600.0, true},
        {"over midnight: the day it ends", berlin(6, 11), berlin(6, 10, 23, 30), 3600.0, true},
        {"no length at midnight: that day", berlin(6, 12), berlin(6, 12), 0.0, true},
        {"no length at midnight: not the day before", berlin(6, 11), berlin(6, 12), 0.0, false},
        {"ends at midnight: not the next day", berlin(6, 12), berlin(6, 11, 23), 3600.0, false},
        {"23-hour day: its last half hour", berlin(3, 31), berlin(3, 31, 23, 30), 60.0, true},
        {"23-hour day: not past its end", berlin(3, 31), berlin(4, 1, 0, 30), 60.0, false},
        {"25-hour day: its last half hour", berlin(10, 27), berlin(10, 27, 23, 30), 60.0, true},
        {"25-hour day: not past its end", berlin(10, 27), berlin(10, 28, 0, 30), 60.0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PostureSession session = sessionAt(row.start, row.seconds);
        // The store is quiet and the session is removed after its row, so each row needs its own
        // model and sees no session of an earlier row.
        storeQuietly({session});
        const auto model = makeModel();
        EXPECT_EQ(idsOf(model->sessionsOverlapping(row.day)).contains(session.id), row.overlaps);
        removeQuietly(session.id);
    }
}

TEST_F(HistoryViewModelTest, aSessionOverMidnightIsChartedOnBothDaysButStartsOnOne)
{
    // Points 10 minutes before and 20 minutes after midnight.
    const PostureSession session
        = sessionAt(berlin(6, 10, 23, 30), 3600.0, {{1200.0, 10.0, 9.0}, {3000.0, 20.0, 14.0}});
    storeQuietly({session});
    const auto model = makeModel();
    const Calendar& calendar = m_calendars.current();
    struct Row {
        const char* name;
        Date day;
        bool startsOnDay;
        double pitch;
    };
    const Row rows[] = {
        {"the day it starts", berlin(6, 10), true, 10.0},
        {"the day it ends", berlin(6, 11), false, 20.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        model->setSelectedCalendarDay(row.day);
        ASSERT_TRUE(model->selectedDayTimeline());
        ASSERT_EQ(model->selectedDayTimeline()->segments.size(), 1);
        // Both days show the same score, as it belongs to the whole session and is not worked out
        // again for the part on each side of midnight. The points, in contrast, are split between
        // the days.
        EXPECT_EQ(model->selectedDayTimeline()->segments[0].score, 75);
        ASSERT_TRUE(model->selectedDaySeries());
        ASSERT_EQ(model->selectedDaySeries()->points.size(), 1);
        EXPECT_EQ(model->selectedDaySeries()->points[0].pitchDegrees, row.pitch);
        EXPECT_EQ(HistoryViewModel::sessionStartsOnDay(session, row.day, calendar), row.startsOnDay);
    }
}

TEST_F(HistoryViewModelTest, aSeriesThatDoesNotDecodeStaysOnTheTimelineWithoutPoints)
{
    const PostureSession charted = sessionAt(berlin(6, 10, 9), 600.0, {{60.0, 12.0, 10.0}});
    PostureSession broken = sessionAt(berlin(6, 10, 11), 600.0);
    // JSON cut off in the middle. The timeline does not need the samples, so it keeps both
    // segments, while the series counts just the session it could decode.
    broken.sampleSeriesData = QByteArrayLiteral("[{\"elapsed\":");
    storeQuietly({charted, broken});
    const auto model = makeModel();

    model->setSelectedCalendarDay(berlin(6, 10));

    ASSERT_TRUE(model->selectedDayTimeline());
    EXPECT_EQ(model->selectedDayTimeline()->segments.size(), 2);
    ASSERT_TRUE(model->selectedDaySeries());
    EXPECT_EQ(model->selectedDaySeries()->sessionCount, 1);
    ASSERT_EQ(model->selectedDaySeries()->points.size(), 1);
    EXPECT_EQ(model->selectedDaySeries()->points[0].sessionID, charted.id);
}

TEST_F(HistoryViewModelTest, writingTheSameDayRebuildsTheDetailAndNotifiesOnlyWhatChanged)
{
    const PostureSession session = sessionAt(berlin(6, 10, 9), 600.0, {{60.0, 12.0, 10.0}});
    storeQuietly({session});
    const auto model = makeModel();
    model->setSelectedCalendarDay(berlin(6, 10));
    QSignalSpy changed(model.get(), &ScreenModel::changed);

    // Nothing in the store has changed, so the rebuilt detail equals the old one and no signal is
    // due.
    model->setSelectedCalendarDay(berlin(6, 10));
    EXPECT_EQ(changed.count(), 0);

    // The stored series changes under the model, with no revision to tell it.
    PostureSession rewritten = session;
    rewritten.sampleSeriesData = SessionSample::encodeSeries({{60.0, 30.0, 18.0}}).value();
    removeQuietly(session.id);
    storeQuietly({rewritten});
    // The day is the same, but setting it reads the stored series again, so the pitch goes from 12
    // to 30. A setter that returned early on an equal day would leave the old chart in place.
    model->setSelectedCalendarDay(berlin(6, 10));

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->selectedCalendarDay(), berlin(6, 10));
    ASSERT_EQ(model->selectedDaySeries()->points.size(), 1);
    EXPECT_EQ(model->selectedDaySeries()->points[0].pitchDegrees, 30.0);
}

TEST_F(HistoryViewModelTest, aBurstOfRevisionsGivesOneReloadAndAnIdleReloadStaysSilent)
{
    const auto model = makeModel();
    QSignalSpy changed(model.get(), &ScreenModel::changed);

    ASSERT_TRUE(m_history.recordSession(sessionAt(berlin(6, 10, 9))).has_value());
    ASSERT_TRUE(m_history.recordSession(sessionAt(berlin(6, 11, 9))).has_value());
    // Recording moves the revision, but that only queues a reload. The list stays empty until the
    // queue runs, and both sessions then arrive with one signal.
    EXPECT_TRUE(model->sessions().isEmpty());
    EXPECT_TRUE(model->isRefreshQueued());
    runQueued();
    EXPECT_EQ(model->sessions().size(), 2);
    EXPECT_EQ(changed.count(), 1);

    m_history.setRevision(m_history.revision() + 1);
    runQueued();
    // A direct reload follows the queued one. Neither finds anything new, so the count stays at
    // the 1 from the burst.
    model->reload();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(HistoryViewModelTest, afterAZoneChangeTheNextReloadGroupsByTheNewZonesDays)
{
    storeQuietly({sessionAt(berlin(6, 12, 2))}); // 20:00 on the 11th in New York
    const auto model = makeModel();
    ASSERT_EQ(model->dailySummaries().size(), 1);
    EXPECT_EQ(model->dailySummaries()[0].day, berlin(6, 12));
    model->setSelectedCalendarDay(berlin(6, 12));

    // Days are identified by the instant they start. Midnight on 12 June in Berlin is 18:00 on the
    // 11th in New York, which starts no day there, so the selection is cleared and not moved to
    // the 11th. The regrouping waits for the queued reload.
    m_zone = "America/New_York";
    ASSERT_TRUE(m_calendars.reload());
    runQueued();

    ASSERT_EQ(model->dailySummaries().size(), 1);
    EXPECT_EQ(model->dailySummaries()[0].day, local("America/New_York", 2024, 6, 11));
    EXPECT_EQ(model->selectedCalendarDay(), std::nullopt); // no such day in the new zone
}

} // namespace
} // namespace stelvane
