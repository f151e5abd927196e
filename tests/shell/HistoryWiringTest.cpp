/*
 * Runs a started container and checks that its history model, and the screen built on it, follow
 * the store. Sessions reach the store in two ways: by monitoring through the container's engine,
 * or by a direct insert that leaves the models stale until something reloads them. The tests use
 * that staleness to prove that a stop, a history change, a new day and a request to show a session
 * each reload the list. The last test deletes everything while a session runs and looks at both
 * the model and the store.
 */
#include "app/screen_models/HistoryViewModel.h"
#include "app/screen_models/InsightsViewModel.h"
#include "app/screens/history/HistoryDayList.h"
#include "app/screens/history/HistoryView.h"
#include "app/storage/HistoryStore.h"
#include "tests/shell/ContainerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace stelvane {
namespace {

// The container started, with a window host that notes what it was asked to open.
class HistoryWiringTest : public test::ContainerFixture {
protected:
    // The order matters: calibration and start come before settle, so the work they queue is done
    // before a test takes its first reading.
    void SetUp() override
    {
        windows.registerAction([this](WindowID id) { opened.append(id); });
        container = build();
        calibrate(*container);
        container->start();
        test::settle();
    }

    // Stored as another writer would leave it, with no revision to tell the models.
    PostureSession storeQuietly()
    {
        // Each call uses the same times, so sessions can be told apart by id but not by date.
        const PostureSession session{
            .startDate = start.addingSeconds(-3600.0), .endDate = start, .goodPostureDuration = 3600.0};
        store->mainContext().insert(session);
        EXPECT_TRUE(store->mainContext().save().has_value());
        return session;
    }

    bool listed(const QUuid& id) const
    {
        // The model's own matching rule decides, so the test holds no second idea of what makes
        // two ids equal.
        return std::ranges::any_of(container->history().sessions(),
            [&id](const PostureSession& session) { return HistoryViewModel::matchesSessionID(session, id); });
    }

    std::unique_ptr<AppContainer> container;
    QList<WindowID> opened;
};

TEST_F(HistoryWiringTest, AStoppedSessionIsListedAtOnceOnTheHistoryScreen)
{
    // The container's clock reads Wednesday 8 March 2023, 21:26 in Berlin.
    HistoryViewModel& history = container->history();
    // The view is built while the history is still empty, so the rows below must come from its
    // reaction to the model's change and not from its construction.
    HistoryView view(container->kit(), history);
    const QAbstractItemModel& rows = *view.dayList().model();
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_EQ(history.monthTitle(), QStringLiteral("March 2023"));
    EXPECT_EQ(
        HistoryViewModel::monthSummaryText(history.calendarMonth().stats), QStringLiteral("No sessions this month"));

    container->session().startMonitoring();
    holdLevel(90);
    container->session().stopMonitoring();

    ASSERT_EQ(history.sessions().size(), 1);
    // The stop's reload stood in for the one the new revision queued.
    EXPECT_FALSE(history.isRefreshQueued());
    EXPECT_FALSE(view.showsEmptyState());
    // One row is the day's heading and the other is its single session.
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.index(0, 0).data(Qt::AccessibleTextRole).toString(),
        QStringLiteral("Today, 1 session \u00B7 1m \u00B7 100%"));
    EXPECT_EQ(rows.index(1, 0).data(Qt::AccessibleTextRole).toString(),
        history.sessionAccessibilityLabel(history.sessions().front()));
    EXPECT_EQ(HistoryViewModel::monthSummaryText(history.calendarMonth().stats),
        QStringLiteral("1 day tracked \u00B7 1m \u00B7 100% average"));
}

TEST_F(HistoryWiringTest, EachCallerOfTheReloadShowsWhatTheStoreHolds)
{
    struct Row {
        const char* name;
        std::function<void(AppContainer&, const QUuid&)> call;
        // True where the call must also bring the insights up to date. Showing a session reloads
        // the history alone.
        bool refreshesInsights;
    };
    const Row rows[] = {
        {"monitoring stopped", [](AppContainer& c, const QUuid&) { c.handleMonitoringChanged(false); }, true},
        {"the settings changed the history", [](AppContainer& c, const QUuid&) { c.handleHistoryChanged(); }, true},
        {"a new day", [](AppContainer& c, const QUuid&) { c.refreshForNewDay(); }, true},
        {"a session shown in the history", [](AppContainer& c, const QUuid& id) { c.showSessionInHistory(id); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Sessions pile up from row to row, so the text is read afresh each time and compared for
        // change, not against fixed wording.
        const QString weekBefore = container->insights().weekSessionCountText();
        const PostureSession session = storeQuietly();
        row.call(*container, session.id);
        EXPECT_TRUE(listed(session.id));
        EXPECT_EQ(container->insights().weekSessionCountText() != weekBefore, row.refreshesInsights);
    }
    const QUuid shown = container->history().sessions().front().id;
    // The loop's last row has already shown a session, so the selection is emptied to make the
    // next call set it again.
    container->history().setSelection({});
    container->showSessionInHistory(shown);
    EXPECT_EQ(container->history().selection(), QSet<QUuid>{shown});
    EXPECT_EQ(container->pendingSidebarItem(), SidebarItem::history);
    EXPECT_EQ(opened.last(), WindowID::main);
}

TEST_F(HistoryWiringTest, DeletingEverythingDuringASessionDiscardsItUnsavedAndForgetsTheLastSession)
{
    storeQuietly();
    container->history().reload();
    // This id belongs to no stored session, so it has to be forgotten without being matched
    // against what was deleted.
    container->setLastFinishedSessionID(QUuid::createUuid());
    container->session().startMonitoring();
    holdLevel(10);
    ASSERT_TRUE(container->session().isMonitoring());

    container->history().deleteAll();

    EXPECT_FALSE(container->session().isMonitoring());
    EXPECT_EQ(container->lastFinishedSessionID(), std::nullopt);
    EXPECT_TRUE(container->history().sessions().isEmpty());
    // The store is asked directly too, because an empty list in the model would not show that the
    // running session was left unsaved.
    EXPECT_TRUE(container->historyStore().allSessions()->isEmpty());
}

} // namespace
} // namespace stelvane
