/*
 * Exercises two schedulers that take a delay, an optional owner and a callback, and return a
 * handle to cancel the call or ask whether it is pending. The virtual one runs due calls inside
 * advance() on a clock it moves itself, so its tests never wait; the Qt one needs the event loop
 * to turn.
 */
#include "app/foundation/QtScheduler.h"
#include "app/foundation/VirtualScheduler.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace stelvane;
using namespace std::chrono_literals;

TEST(VirtualScheduler, RunsCallsInDueOrderAtTheirOwnTimes)
{
    VirtualScheduler scheduler(Date{1000.0});
    std::vector<std::pair<int, double>> ran;
    // The id is copied because the parameter is gone once record returns. The clock is read inside
    // the callback, so it shows the time each call ran at.
    auto record = [&](int id) { return [&, id] { ran.emplace_back(id, scheduler.now().secondsSinceReference); }; };
    scheduler.schedule(2s, nullptr, record(2));
    scheduler.schedule(1s, nullptr, record(1));
    scheduler.schedule(1s, nullptr, record(11));
    scheduler.schedule(5s, nullptr, record(5));

    scheduler.advance(3s);
    // Calls due together keep the order they were scheduled in, 1 before 11. The clock then goes
    // on to the full three seconds, past the last call at 1002, and the five-second call stays
    // pending.
    EXPECT_EQ(ran, (std::vector<std::pair<int, double>>{{1, 1001.0}, {11, 1001.0}, {2, 1002.0}}));
    EXPECT_EQ(scheduler.now(), Date{1003.0});
    EXPECT_EQ(scheduler.continuousNow(), 3s);
    EXPECT_EQ(scheduler.pendingCount(), 1U);
}

TEST(VirtualScheduler, CallbacksMayRescheduleAndCancelThemselves)
{
    VirtualScheduler scheduler;
    int ticks = 0;
    TaskHandle tick;
    // Holding the callback in a named std::function lets it schedule itself again.
    std::function<void()> onTick = [&] {
        ++ticks;
        tick.cancel(); // cancelling the running call is harmless
        if (ticks < 3) {
            tick = scheduler.schedule(1s, nullptr, onTick);
        }
    };
    tick = scheduler.schedule(1s, nullptr, onTick);
    // Calls added while advancing run in the same advance if they fall due within it: here at 1, 2
    // and 3 seconds.
    scheduler.advance(10s);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(tick.isPending());
}

TEST(VirtualScheduler, CancelledCallsAndCallsOfDestroyedOwnersNeverRun)
{
    VirtualScheduler scheduler;
    int runs = 0;
    auto cancelled = scheduler.schedule(1s, nullptr, [&] { ++runs; });
    auto owner = std::make_unique<QObject>();
    auto orphaned = scheduler.schedule(1s, owner.get(), [&] { ++runs; });
    cancelled.cancel();
    owner.reset();
    // The handle does not notice the owner's end at once: the call counts as pending until its
    // time comes, and is then dropped unrun.
    EXPECT_TRUE(orphaned.isPending());
    scheduler.advance(2s);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(orphaned.isPending());
}

TEST(VirtualScheduler, WallClockCanJumpWithoutMovingTheContinuousClock)
{
    VirtualScheduler scheduler(Date{0.0});
    scheduler.setWallClock(Date{-3600.0});
    EXPECT_EQ(scheduler.now(), Date{-3600.0});
    EXPECT_EQ(scheduler.continuousNow(), 0s);
    scheduler.advanceSeconds(1.5);
    // Advancing counts from the clock as set: -3600 plus 1.5 is -3598.5.
    EXPECT_EQ(scheduler.now(), Date{-3598.5});
}

TEST(QtScheduler, FiresOnTheEventLoopUnlessCancelledOrOrphaned)
{
    QtScheduler scheduler;
    int fired = 0;
    int stray = 0;
    auto owner = std::make_unique<QObject>();
    // The returned handle is discarded and the call still fires, so letting go of a handle does
    // not cancel.
    scheduler.schedule(0ms, owner.get(), [&] { ++fired; });
    scheduler.schedule(0ms, nullptr, [&] { ++stray; }).cancel();
    auto orphan = std::make_unique<QObject>();
    scheduler.schedule(0ms, orphan.get(), [&] { ++stray; });
    orphan.reset();

    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 5000));
    // One more turn of the loop gives a stray call its chance to show.
    QCoreApplication::processEvents();
    EXPECT_EQ(stray, 0);
    EXPECT_GT(scheduler.now().secondsSinceReference, 7e8); // after 2023
}

TEST(QtScheduler, LongDelaysNeitherFireEarlyNorGetLost)
{
    QtScheduler scheduler;
    int fired = 0;
    QObject context;
    // 2^32 ms + 5 ms: cut to QTimer's int it would become 5 ms and fire at once.
    auto distant = scheduler.schedule(std::chrono::milliseconds((1LL << 32) + 5), &context, [&] { ++fired; });
    auto soon = scheduler.schedule(0ms, &context, [&] { ++fired; });
    // The short call proves the loop is turning. The 50 ms wait after it outlasts the 5 ms that a
    // cut delay would leave.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(distant.isPending());
    EXPECT_FALSE(soon.isPending());
    distant.cancel();
    EXPECT_FALSE(distant.isPending());
}
