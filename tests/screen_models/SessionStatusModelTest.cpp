/*
 * Runs one set of checks against the tray's model and the Today screen's model, which have to give
 * the same score, summary and streak from the same sources. Each test fills the fixture's history,
 * clock or live session, builds a model over them, then alters a source and counts changed(). A
 * refresh() called directly is checked at once; changes that the model hears of from its sources
 * are checked after runQueued().
 */
#include "app/screen_models/DashboardViewModel.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "tests/screen_models/StatusModelFixture.h"
#include "tests/support/LogCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using State = test::FakeSessionStatus::State;

// What the tray's model and the Today screen's model share, run against each.
template <class Model>
class SessionStatusModelTest : public test::StatusModelFixture {
protected:
    std::unique_ptr<Model> makeModel()
    {
        // The two factories return different pointer types, so the branch not taken has to be
        // discarded at compile time; a plain if would not compile.
        if constexpr (std::is_same_v<Model, MenuBarViewModel>) {
            return makeMenuBar();
        } else {
            return makeDashboard();
        }
    }
};

using Models = ::testing::Types<MenuBarViewModel, DashboardViewModel>;
TYPED_TEST_SUITE(SessionStatusModelTest, Models);

TYPED_TEST(SessionStatusModelTest, aNewDayRefreshNotifiesOnlyWhenTodayChanged)
{
    // 498 of the 600 s are good, hence the score of 83.
    this->store({test::scoredSession(test::berlin(6, 20, 9), 600.0, 0.83)});
    const auto model = this->makeModel();
    ASSERT_EQ(model->todayScore(), 83);
    QSignalSpy changed(model.get(), &ScreenModel::changed);

    model->refresh();
    EXPECT_EQ(changed.count(), 0) << "nothing shown changed";

    // Past midnight the revision stays as it was; only today moved.
    this->m_clock.setWallClock(test::berlin(6, 21, 0, 5));
    model->refresh();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->todaySummary(), std::nullopt);
    EXPECT_EQ(model->todayScore(), std::nullopt);
    EXPECT_EQ(model->streakInfo().current, 1) << "yesterday still counts toward the streak";
}

TYPED_TEST(SessionStatusModelTest, aStoppedSessionShowsTodaysStoredScore)
{
    this->calibrate();
    // With nothing stored yet, the 90 can only come from the live ratio of 0.9.
    this->m_session.set(State{.isMonitoring = true, .headphonesConnected = true, .goodPostureRatio = 0.9});
    const auto model = this->makeModel();
    EXPECT_EQ(model->todayScore(), 90);
    EXPECT_EQ(model->storedTodayScore(), std::nullopt);
    QSignalSpy changed(model.get(), &ScreenModel::changed);

    // The stop saves first (the revision moves) and then clears the live state.
    this->store({test::scoredSession(test::berlin(6, 20, 11, 30), 1800.0, 0.75)});
    // The ratio is no longer set, so the score has to come from the store: 1,350 good seconds of
    // 1,800 make 75.
    this->m_session.set(State{.headphonesConnected = true});
    test::runQueued();
    EXPECT_EQ(changed.count(), 1) << "one burst, one notification";
    EXPECT_EQ(model->todayScore(), 75);
    EXPECT_EQ(model->storedTodayScore(), 75);
    EXPECT_EQ(model->historyRevision(), this->m_history.revision());
}

TYPED_TEST(SessionStatusModelTest, anUnreadableHistoryReadsAsEmpty)
{
    this->store({test::scoredSession(test::berlin(6, 20, 9), 600.0, 0.5)});
    const auto model = this->makeModel();
    EXPECT_EQ(model->streakInfo().current, 1);
    // Renaming the table makes the next read fail while the model still holds the values of the
    // last good one; the refresh has to clear them.
    ASSERT_TRUE(this->context().database().execute("ALTER TABLE ZPOSTURESESSION RENAME TO hidden").has_value());
    test::LogCapture log;
    model->refresh();
    EXPECT_EQ(model->todaySummary(), std::nullopt);
    EXPECT_EQ(model->streakInfo(), StreakInfo{});
    EXPECT_EQ(model->todayScore(), std::nullopt);
}

} // namespace
} // namespace stelvane
