#include "widget/MacPostureWidgetHost.h"
#include "app/foundation/ClockZoneWatcher.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "tests/support/FakeClockZoneWatcher.h"
#include "tests/widget/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace stelvane {
namespace {

using test::calendarIn;
using test::wallClock;

// A host at 23:50 in Berlin over a suite in memory, with yesterday's score and a streak.
class WidgetHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store(SharedSnapshot{.date = start.addingSeconds(-3600), .todayScore = 77, .currentStreak = 2});
        host = std::make_unique<MacPostureWidgetHost>(
            MacPostureProvider([suite = suite] { return SharedSnapshotStore(suite); }, scheduler), scheduler, watcher,
            [this] {
                ++calendarsBuilt;
                return calendarIn(zone);
            });
        host->start();
    }

    void store(const SharedSnapshot& snapshot) const { SharedSnapshotStore(suite).save(snapshot); }

    const Date start = wallClock("Europe/Berlin", 2026, 5, 6, 23, 50);
    const char* zone = "Europe/Berlin";
    VirtualScheduler scheduler{start};
    std::shared_ptr<MemoryDefaults> suite = std::make_shared<MemoryDefaults>();
    test::FakeClockZoneWatcher watcher;
    int calendarsBuilt = 0;
    std::unique_ptr<MacPostureWidgetHost> host;
};

TEST_F(WidgetHostTest, WaitsForTheSwapAndTheReloadOnly)
{
    EXPECT_EQ(host->currentEntry().date, start);
    EXPECT_EQ(host->currentEntry().snapshot.todayScore, 77);
    EXPECT_EQ(scheduler.pendingCount(), 2u);

    // Midnight comes before the reload (15 minutes after the start).
    scheduler.advanceSeconds(600);
    EXPECT_EQ(host->currentEntry().date, wallClock("Europe/Berlin", 2026, 5, 7, 0, 0));
    EXPECT_EQ(host->currentEntry().snapshot.todayScore, 0);
    EXPECT_EQ(host->currentEntry().snapshot.currentStreak, 2);
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    EXPECT_EQ(host->timelineCount(), 1);

    scheduler.advanceSeconds(300);
    EXPECT_EQ(host->timelineCount(), 2);
    EXPECT_EQ(scheduler.pendingCount(), 2u);
}

TEST_F(WidgetHostTest, BurstOfReloadRequestsReadsOnce)
{
    store(SharedSnapshot{.date = start, .todayScore = 91, .currentStreak = 3, .isMonitoring = false});
    host->requestReload();
    scheduler.advanceSeconds(0.1);
    host->requestReload();
    host->requestReload();
    EXPECT_EQ(host->currentEntry().snapshot.todayScore, 77);
    scheduler.advanceSeconds(0.1);
    EXPECT_EQ(host->timelineCount(), 2);
    EXPECT_EQ(host->currentEntry().snapshot.todayScore, 91);
    EXPECT_EQ(scheduler.pendingCount(), 2u);

    // The next burst is read again.
    host->requestReload();
    scheduler.advanceSeconds(0.2);
    EXPECT_EQ(host->timelineCount(), 3);
}

TEST_F(WidgetHostTest, ClockChangeAsksAgainWithAFreshCalendar)
{
    // The machine slept through midnight: the timers stood still while the wall clock ran.
    const Date morning = wallClock("Europe/Berlin", 2026, 5, 7, 9, 0);
    scheduler.setWallClock(morning);
    Q_EMIT watcher.clockChanged();
    EXPECT_EQ(calendarsBuilt, 2);
    EXPECT_EQ(host->currentEntry().date, morning);
    EXPECT_EQ(host->currentEntry().snapshot.todayScore, 0);
    EXPECT_EQ(scheduler.pendingCount(), 2u);
}

TEST_F(WidgetHostTest, ZoneChangeAimsAtTheNewMidnight)
{
    zone = "America/New_York";
    Q_EMIT watcher.timeZoneChanged();
    EXPECT_EQ(host->calendar().timeZone(), QTimeZone("America/New_York"));
    // 23:50 in Berlin is 17:50 in New York: its day still holds yesterday's snapshot.
    EXPECT_EQ(host->currentEntry().snapshot.todayScore, 77);
    // Reloads keep coming every 15 minutes; the entry turns over at New York's midnight.
    const Date midnight = wallClock("America/New_York", 2026, 5, 7, 0, 0);
    while (scheduler.now() < midnight) {
        EXPECT_EQ(host->currentEntry().snapshot.todayScore, 77);
        scheduler.advanceSeconds(60);
    }
    EXPECT_EQ(host->currentEntry().snapshot.todayScore, 0);
}

} // namespace
} // namespace stelvane
