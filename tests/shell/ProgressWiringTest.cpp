#include "app/screen_models/ProgressViewModel.h"
#include "app/screens/history/ProgressScreen.h"
#include "app/screens/history/StreakCard.h"
#include "tests/shell/ContainerFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace stelvane {
namespace {

class ProgressWiringTest : public test::ContainerFixture {
protected:
    void SetUp() override
    {
        container = build();
        calibrate(*container);
        container->start();
        test::settle();
    }

    // An hour that ended now, stored as another writer would leave it, with no revision to
    // tell the models.
    void storeHourQuietly(qint64 breaks = 0)
    {
        PostureSession session{
            .startDate = start.addingSeconds(-3600.0), .endDate = start, .goodPostureDuration = 3600.0};
        session.breaksTaken = breaks;
        store->mainContext().insert(session);
        EXPECT_TRUE(store->mainContext().save().has_value());
    }

    std::unique_ptr<AppContainer> container;
};

TEST_F(ProgressWiringTest, TheHistoryAtConstructionCountsAtOnce)
{
    container.reset();
    storeHourQuietly();
    container = build();
    // Nothing queued has run: the first snapshot is the refreshed one, not the empty history's.
    EXPECT_EQ(container->progress().snapshot().postureStreak.info.current, 1);
    EXPECT_EQ(container->progress().checkInGoalText(), QStringLiteral("Done"));
}

TEST_F(ProgressWiringTest, AStoppedSessionMovesTheProgressScreen)
{
    // The container's clock reads Wednesday 8 March 2023, 21:26 in Berlin.
    ProgressScreen screen(container->kit(), container->progress());
    EXPECT_EQ(screen.postureStreak().content().count, QStringLiteral("\u2014"));

    container->session().startMonitoring();
    holdLevel(150);
    container->session().stopMonitoring();
    test::settle();
    EXPECT_FALSE(container->progress().isRefreshQueued());
    EXPECT_EQ(screen.postureStreak().content().count, QStringLiteral("1 day"));
    EXPECT_EQ(screen.postureStreak().content().caption, QStringLiteral("Counted today"));
}

TEST_F(ProgressWiringTest, EachCallerOfTheRefreshCountsWhatTheStoreHolds)
{
    qint64 breaks = 0;
    for (const test::RefreshCaller& row : test::refreshCallers()) {
        SCOPED_TRACE(row.name);
        // Nothing tells the model but the call: no revision, no queued refresh.
        storeHourQuietly(1);
        row.call(*container);
        ++breaks;
        EXPECT_EQ(container->progress().snapshot().today.resets, breaks);
    }
}

} // namespace
} // namespace stelvane
