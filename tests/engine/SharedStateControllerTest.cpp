/*
 * Checks the snapshot that SharedStateController builds from the session and the saved history,
 * and when it writes that snapshot and asks the widgets to reload. Changes in the session or the
 * history schedule a publish, which runs when the scheduler is advanced or settle() is called.
 * Saving and reloading follow different rules: each change is saved promptly, but reloads are kept
 * at least 2 s apart, and a repeating refresh renews an unchanged snapshot during a session. Most
 * tests use a fake session whose fields are set directly; the last ones put the controller over
 * the real session manager to check the neck load.
 */
#include "app/engine/SharedStateController.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelConfiguration.h"
#include "app/storage/ModelContainer.h"
#include "tests/engine/LifecycleFixture.h"
#include "tests/engine/SessionFixture.h"

#include <cmath>
#include <limits>
#include <string>

namespace stelvane {
namespace {

using test::berlinCalendar;

// Used as offsets from 10:00: an hour back is still today, and a day back falls on yesterday.
constexpr double hour = 3600.0;
constexpr double day = 24 * hour;

// A controller over a fake session and an in-memory history, at 10:00 in Berlin; reloads are
// counted, and the snapshot is read back from the suite.
class SharedStateTest : public ::testing::Test {
protected:
    // The order matters: the history needs the container's context, and the controller needs the
    // history.
    void SetUp() override
    {
        auto opened = ModelContainer::open(ModelConfiguration::temporary());
        ASSERT_TRUE(opened.has_value());
        container = std::move(*opened);
        history = std::make_unique<HistoryStore>(container->mainContext(), scheduler, berlinCalendar());
        controller = std::make_unique<SharedStateController>(session, *history, SharedSnapshotStore(suite), scheduler);
        // Hooked up before any test calls begin(), so the first reload is counted as well.
        controller->setReloadTimelines([this] { ++reloads; });
    }

    // A saved session starting `offset` seconds from now.
    void addSession(double offset, double good, double poor, QUuid id = QUuid::createUuid())
    {
        const Date start = t0.addingSeconds(offset);
        // The end date follows from the monitored seconds, so the session has no unmonitored gaps.
        PostureSession record{.id = id, .startDate = start, .endDate = start.addingSeconds(good + poor)};
        record.goodPostureDuration = good;
        record.poorPostureDuration = poor;
        ASSERT_TRUE(history->insertSessions({record}).has_value());
    }

    void startSession()
    {
        session.startedAt = scheduler.now();
        session.good = 40.0;
        session.poor = 10.0;
        session.neckLoadKg = 6.0;
        session.start();
    }

    // Lets the observation's publish run.
    void settle() { scheduler.runDue(); }

    // A second store over the same suite reads what the controller wrote, so the check goes
    // through saving and loading and not through the controller's memory.
    std::optional<SharedSnapshot> stored() const { return SharedSnapshotStore(suite).load(); }

    Date t0 = Date::fromUnixSeconds(1'714'982'400.0);
    VirtualScheduler scheduler{t0};
    std::shared_ptr<MemoryDefaults> suite = std::make_shared<MemoryDefaults>();
    std::unique_ptr<ModelContainer> container;
    std::unique_ptr<HistoryStore> history;
    test::FakeSession session;
    // Declared after the session, the history and the scheduler it works with, so it is destroyed
    // before them.
    std::unique_ptr<SharedStateController> controller;
    int reloads = 0;
};

// The score is the good share in percent, rounded to a whole number: 250 of 400 s is 62.5 and
// gives 63. Without monitored time today it is 0, which also avoids dividing by zero.
struct ScoreCase {
    const char* name;
    double offset;
    double good;
    double poor;
    qint64 expected;
};

class TodayScoreTest : public SharedStateTest, public ::testing::WithParamInterface<ScoreCase> { };

TEST_P(TodayScoreTest, IsTheGoodShareOfTodaysSavedSessions)
{
    const ScoreCase& row = GetParam();
    addSession(row.offset, row.good, row.poor);
    EXPECT_EQ(controller->makeSnapshot().todayScore, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, TodayScoreTest,
    ::testing::Values(ScoreCase{"OnlyYesterday", -day, 300, 100, 0}, ScoreCase{"ThreeQuarters", -hour, 300, 100, 75},
        ScoreCase{"HalfRoundsUp", -hour, 250, 150, 63}, ScoreCase{"NothingMonitored", -hour, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ScoreCase>& param) { return std::string(param.param.name); });

// The last two fields are the expected output. Quality is rounded to three decimals, so 2 of 3 s
// gives 0.667, and it is absent when only one second was monitored. The load is rounded to one
// decimal, so 12.25 gives 12.3 and 8.04 gives 8.0.
struct LiveCase {
    const char* name;
    bool monitoring;
    bool paused;
    double good;
    double poor;
    double neckLoadKg;
    std::optional<double> quality;
    std::optional<double> neckLoad;
};

class LiveFieldsTest : public SharedStateTest, public ::testing::WithParamInterface<LiveCase> { };

TEST_P(LiveFieldsTest, ShowTheRunningSessionOnly)
{
    const LiveCase& row = GetParam();
    session.monitoring = row.monitoring;
    // The first row sets a pause reason without a running session, to show that a leftover reason
    // does not make the snapshot paused.
    session.reason = row.paused ? std::optional(SessionPauseReason::system) : std::nullopt;
    session.startedAt = t0.addingSeconds(-600.0);
    session.good = row.good;
    session.poor = row.poor;
    session.neckLoadKg = row.neckLoadKg;

    const SharedSnapshot snapshot = controller->makeSnapshot();
    EXPECT_EQ(snapshot.date, t0);
    EXPECT_EQ(snapshot.isMonitoring, row.monitoring);
    EXPECT_EQ(snapshot.isPaused, row.monitoring && row.paused);
    // The start time is set in every row, so its absence when not monitoring is the controller's
    // doing.
    EXPECT_EQ(snapshot.sessionStart, row.monitoring ? session.startedAt : std::nullopt);
    EXPECT_EQ(snapshot.sessionQuality, row.quality);
    EXPECT_EQ(snapshot.sessionNeckLoadKg, row.neckLoad);
    // Anything that does not encode would leave the widget on the previous snapshot.
    EXPECT_TRUE(snapshot.toJson().has_value());
}

INSTANTIATE_TEST_SUITE_P(Rows, LiveFieldsTest,
    ::testing::Values(LiveCase{"NotMonitoring", false, true, 40, 10, 6.0, std::nullopt, std::nullopt},
        LiveCase{"OneSecond", true, false, 0.5, 0.5, 5.4, std::nullopt, 5.4},
        LiveCase{"TwoThirds", true, false, 2, 1, 12.25, 0.667, 12.3},
        LiveCase{"Paused", true, true, 30, 10, 8.04, 0.75, 8.0},
        // An unknown load is left out, as the screens show "—", not a load of 0.
        LiveCase{"UnknownLoad", true, false, 30, 10, std::numeric_limits<double>::quiet_NaN(), 0.75, std::nullopt},
        LiveCase{"InfiniteLoad", true, false, 30, 10, std::numeric_limits<double>::infinity(), 0.75, std::nullopt}),
    [](const ::testing::TestParamInfo<LiveCase>& param) { return std::string(param.param.name); });

// Sessions lie on today and two days ago. The missing day between them is bridged by the grace day
// but not counted, so the streak is 2, and the id stored twice adds nothing. Filling in yesterday
// makes it 3 with no grace day used.
TEST_F(SharedStateTest, CountsThePostureStreakOverUniqueSessions)
{
    const QUuid twice = QUuid::createUuid();
    addSession(-hour, 60, 0);
    addSession(-2 * day, 60, 0, twice);
    addSession(-2 * day, 60, 0, twice);
    const SharedSnapshot bridged = controller->makeSnapshot();
    EXPECT_EQ(bridged.currentStreak, 2);
    EXPECT_TRUE(bridged.usedGraceDay);

    addSession(-day, 60, 0);
    const SharedSnapshot unbroken = controller->makeSnapshot();
    EXPECT_EQ(unbroken.currentStreak, 3);
    EXPECT_FALSE(unbroken.usedGraceDay);
}

TEST_F(SharedStateTest, TheStreakIsReadAgainOnlyForANewRevisionOrDay)
{
    addSession(-hour, 60, 0);
    EXPECT_EQ(controller->makeSnapshot().currentStreak, 1);

    // Saved behind the history's back: the revision stays, and so does the streak.
    const Date yesterday = t0.addingSeconds(-day);
    // Inserting straight into the context skips HistoryStore, so the revision does not move and
    // the streak read earlier is still used.
    container->mainContext().insert(
        PostureSession{.startDate = yesterday, .endDate = yesterday.addingSeconds(60), .goodPostureDuration = 60});
    ASSERT_TRUE(container->mainContext().save().has_value());
    EXPECT_EQ(controller->makeSnapshot().currentStreak, 1);

    // Only the number changes here, yet that is enough for the streak to be read again and
    // yesterday's session to be found.
    history->setRevision(history->revision() + 1);
    EXPECT_EQ(controller->makeSnapshot().currentStreak, 2);

    // Three days on, nothing has been added, but the run has ended.
    scheduler.advanceSeconds(3 * day);
    EXPECT_EQ(controller->makeSnapshot().currentStreak, 0);
}

// The first publish happens inside begin() without the scheduler running, and a second call
// neither publishes nor adds another refresh.
TEST_F(SharedStateTest, BeginPublishesAtOnceAndOnlyOnce)
{
    controller->begin();
    EXPECT_EQ(reloads, 1);
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->date, t0);
    EXPECT_FALSE(stored()->isMonitoring);

    controller->begin();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(scheduler.pendingCount(), 1u); // the refresh
}

// The reload in begin() starts the 2 s interval. The changes at 0, 0.5 and 1 s are each saved
// within the half second that follows, while their shared reload waits until 2 s.
TEST_F(SharedStateTest, ChangesRightAfterAReloadAreSavedEachAndReloadedOnce)
{
    controller->begin();
    startSession();
    scheduler.advanceSeconds(0.5);
    EXPECT_TRUE(stored()->isMonitoring);
    session.pause(SessionPauseReason::user);
    scheduler.advanceSeconds(0.5);
    EXPECT_TRUE(stored()->isPaused);
    session.resume(SessionPauseReason::user);
    scheduler.advanceSeconds(0.5);
    EXPECT_FALSE(stored()->isPaused);
    EXPECT_EQ(reloads, 1);

    // Stops at 1.99 s, just short of the interval, so a reload that comes too early is caught.
    scheduler.advanceSeconds(0.49);
    EXPECT_EQ(reloads, 1);
    scheduler.advanceSeconds(0.01);
    EXPECT_EQ(reloads, 2);
    scheduler.advanceSeconds(10.0);
    EXPECT_EQ(reloads, 2);
}

TEST_F(SharedStateTest, ABurstOfChangesMakesOnePublish)
{
    controller->begin();
    // Moves past the 2 s interval, so the reload is not held back and settle() alone is enough to
    // see it.
    scheduler.advanceSeconds(5.0);
    startSession();
    session.pause(SessionPauseReason::user);
    // Two session changes and one history change are now waiting, and one publish has to carry all
    // three.
    addSession(-hour, 300, 100);
    settle();
    EXPECT_EQ(reloads, 2);
    EXPECT_TRUE(stored()->isPaused);
    EXPECT_EQ(stored()->todayScore, 75);
}

TEST_F(SharedStateTest, AnUnchangedSnapshotIsSavedAgainOncePerMinuteDuringASession)
{
    controller->begin();
    // Between sessions the refresh leaves the stored snapshot alone.
    scheduler.advanceSeconds(120.0);
    EXPECT_EQ(stored()->date, t0);

    startSession();
    settle();
    const Date started = scheduler.now();
    ASSERT_EQ(stored()->date, started);
    scheduler.advanceSeconds(59.0);
    EXPECT_EQ(stored()->date, started);
    // The refresh a minute after the save writes the renewed date, and never reloads for it.
    scheduler.advanceSeconds(31.0);
    // Ninety seconds have passed, but the stored date is that of the save at 60 s, so nothing was
    // written in between.
    EXPECT_EQ(stored()->date, started.addingSeconds(60.0));
    EXPECT_EQ(reloads, 2);
    // The last save is only 30 s old and nothing has changed, so even this direct call neither
    // writes nor reloads.
    controller->publish(true);
    EXPECT_EQ(stored()->date, started.addingSeconds(60.0));
    EXPECT_EQ(reloads, 2);
}

TEST_F(SharedStateTest, FinishReloadsAtOnceWithinTheInterval)
{
    controller->begin();
    scheduler.advanceSeconds(1.0);
    startSession();
    settle();
    // The change came 1 s after the first reload, so it is saved but its reload still waits for
    // the interval to end.
    ASSERT_TRUE(controller->hasPendingReload());

    // Brings the waiting reload forward and also stops the refresh, so no timer is left to publish
    // later.
    controller->finish();
    EXPECT_EQ(reloads, 2);
    EXPECT_FALSE(controller->hasPendingReload());
    EXPECT_FALSE(controller->isRefreshing());
    // Shutting down stops the session after the final publish: nothing more goes out.
    session.stop();
    settle();
    scheduler.advanceSeconds(60.0);
    EXPECT_EQ(reloads, 2);
    EXPECT_FALSE(controller->hasPendingReload());
}

// A second start() must cancel the first refresh, or two timers would run side by side.
TEST_F(SharedStateTest, StartingTheRefreshAgainReplacesIt)
{
    controller->start();
    controller->start();
    EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST_F(SharedStateTest, AWallClockSetBackDelaysAReloadByTheIntervalAtMost)
{
    controller->begin();
    // Measured by the wall clock, the last reload now lies an hour in the future. A wait worked
    // out from that alone would last about 3602 s, so it has to be capped at the 2 s interval.
    scheduler.setWallClock(t0.addingSeconds(-hour));
    startSession();
    settle();
    EXPECT_EQ(reloads, 1);
    scheduler.advanceSeconds(2.0);
    EXPECT_EQ(reloads, 2);
}

// The controller over the real engine, which starts a session with a neck load of 0 that no
// sample has measured yet.
class SharedStateOverEngineTest : public test::SessionFixture {
protected:
    std::optional<SharedSnapshot> stored() const { return SharedSnapshotStore(suite).load(); }

    std::shared_ptr<MemoryDefaults> suite = std::make_shared<MemoryDefaults>();
    // Built from the fixture's manager and history as a member, so SessionFixture must have
    // created both by the end of its own constructor.
    SharedStateController controller{*manager, *history, SharedSnapshotStore(suite), scheduler};
};

TEST_F(SharedStateOverEngineTest, TheNeckLoadIsAbsentUntilTheSessionsFirstSample)
{
    controller.begin();
    // The second round shows that a load measured in the first session does not carry over into
    // the next.
    for (const char* start : {"first session", "next session"}) {
        SCOPED_TRACE(start);
        manager->startMonitoring();
        ASSERT_TRUE(manager->isMonitoring());
        scheduler.runDue();
        ASSERT_TRUE(stored() && stored()->isMonitoring);
        // The manager reports 0 before any sample. The snapshot must leave that out and not show
        // it as a measured load.
        ASSERT_EQ(manager->currentNeckLoadKg(), 0.0);
        EXPECT_EQ(stored()->sessionNeckLoadKg, std::nullopt);

        sample(0.3);
        // Publishes directly, so the new load can be read back without running the scheduler.
        controller.publish(false);
        ASSERT_TRUE(stored()->sessionNeckLoadKg);
        EXPECT_GT(*stored()->sessionNeckLoadKg, 5.4);
        // The snapshot holds the load to one decimal, so the manager's value is rounded the same
        // way before comparing.
        EXPECT_EQ(*stored()->sessionNeckLoadKg, std::round(manager->currentNeckLoadKg() * 10.0) / 10.0);
        manager->stopMonitoring();
        // Lets the publish caused by the stop run first, so it does not merge with the next start.
        scheduler.runDue();
    }
}

// No sample arrives in this state either, but its load is preset and not 0, so the snapshot has to
// show it. The manager's value lies near 8.0 and is rounded to exactly that.
TEST_F(SharedStateOverEngineTest, TheDemonstrationSessionShowsItsLoad)
{
    controller.begin();
    manager->applyScreenshotState();
    scheduler.runDue();
    ASSERT_TRUE(stored() && stored()->isMonitoring);
    EXPECT_EQ(stored()->sessionNeckLoadKg, 8.0);
    EXPECT_EQ(stored()->sessionQuality, 1.0);
}

} // namespace
} // namespace stelvane
