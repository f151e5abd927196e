/*
 * Checks that the menu bar and dashboard models pick up what is in the store, without any widgets.
 * Sessions are either written straight into the store, so that only the container's own refresh
 * calls can bring them to the models, or recorded by a running session whose stop has to refresh
 * both models at once. A last test looks at how the signed-in account's name reaches the
 * dashboard.
 */
#include "app/screen_models/DashboardViewModel.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "app/storage/HistoryStore.h"
#include "tests/shell/ContainerFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace stelvane {
namespace {

// The container started over calibrated settings; its clock reads Wednesday 8 March 2023,
// 21:26 in Berlin.
class StatusWiringTest : public test::ContainerFixture {
protected:
    void SetUp() override
    {
        container = build();
        calibrate(*container);
        container->start();
        test::settle();
    }

    // An hour earlier today, stored as another writer would leave it, with no revision to tell
    // the models; `goodShare` of it good.
    void storeQuietly(double goodShare)
    {
        // The good and the poor part always add up to the full hour: a share of 0.5 gives 1800
        // seconds of each.
        const PostureSession session{.startDate = start.addingSeconds(-3600.0),
            .endDate = start,
            .goodPostureDuration = 3600.0 * goodShare,
            .poorPostureDuration = 3600.0 * (1.0 - goodShare)};
        store->mainContext().insert(session);
        EXPECT_TRUE(store->mainContext().save().has_value());
    }

    std::unique_ptr<AppContainer> container;
};

TEST_F(StatusWiringTest, EachCallerOfTheRefreshShowsWhatTheStoreHolds)
{
    struct Row {
        const char* name;
        std::function<void(AppContainer&)> call;
        double goodShare;
        const char* scoreText;
    };
    // The order of the rows matters, because the sessions pile up and the score covers them all:
    // 3600 of 3600 good seconds give 100%, then 3600 of 7200 give 50%, then 5400 of 10800 give 50%
    // again. The third row's score alone would not show a refresh, but the count of recent
    // sessions does.
    const Row rows[] = {
        {"monitoring stopped", [](AppContainer& c) { c.handleMonitoringChanged(false); }, 1.0, "100%"},
        {"the settings changed the history", [](AppContainer& c) { c.handleHistoryChanged(); }, 0.0, "50%"},
        {"a new day", [](AppContainer& c) { c.refreshForNewDay(); }, 0.5, "50%"},
    };
    EXPECT_EQ(container->menuBar().todayScoreText(), QStringLiteral("\u2014"));
    qsizetype stored = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        storeQuietly(row.goodShare);
        row.call(*container);
        ++stored;
        EXPECT_EQ(container->menuBar().todayScoreText(), QString::fromUtf8(row.scoreText));
        EXPECT_EQ(container->dashboard().recentSessions().size(), stored);
        EXPECT_EQ(container->dashboard().todayScore(), container->menuBar().storedTodayScore());
    }
}

TEST_F(StatusWiringTest, ARunningSessionScoresFromTwentySecondsAndItsStopIsStoredAtOnce)
{
    container->session().startMonitoring();
    ASSERT_TRUE(container->session().isMonitoring());
    holdLevel(10);
    EXPECT_EQ(container->menuBar().title(), QStringLiteral("Good posture"));
    EXPECT_EQ(container->dashboard().todayScore(), std::nullopt);
    holdLevel(15);
    EXPECT_EQ(container->dashboard().todayScore(), 100);
    // The dashboard already scores the 25 seconds of the running session; the menu bar's text for
    // the day waits for the stored one.
    EXPECT_EQ(container->menuBar().todayScoreText(), QStringLiteral("\u2014"));

    container->session().stopMonitoring();
    EXPECT_EQ(container->menuBar().todayScoreText(), QStringLiteral("100%"));
    EXPECT_EQ(container->dashboard().recentSessions().size(), 1);
    // The stop's refresh stood in for the one the new revision queued.
    EXPECT_FALSE(container->menuBar().isRefreshQueued());
    EXPECT_FALSE(container->dashboard().isRefreshQueued());
}

TEST_F(StatusWiringTest, TheGreetingNamesTheSignedInAccount)
{
    // No sign-in on this system: no profile, no name.
    EXPECT_EQ(container->dashboard().displayName(), std::nullopt);

    // The account is put in place after the set-up has built its container, so a second container
    // is built to start with it.
    platform.signInAvailable = true;
    platform.keychainValue = QByteArrayLiteral(R"({"userID":"u-1","displayName":"Ada"})");
    const auto signedIn = build();
    signedIn->start();
    test::settle();
    EXPECT_EQ(signedIn->dashboard().displayName(), QStringLiteral("Ada"));
}

} // namespace
} // namespace stelvane
