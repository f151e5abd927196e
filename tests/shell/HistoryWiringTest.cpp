#include "app/screen_models/HistoryViewModel.h"
#include "app/screen_models/InsightsViewModel.h"
#include "app/shell/HistoryPlaceholder.h"
#include "app/shell/HistorySessionList.h"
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
        const PostureSession session{
            .startDate = start.addingSeconds(-3600.0), .endDate = start, .goodPostureDuration = 3600.0};
        store->mainContext().insert(session);
        EXPECT_TRUE(store->mainContext().save().has_value());
        return session;
    }

    bool listed(const QUuid& id) const
    {
        return std::ranges::any_of(container->history().sessions(),
            [&id](const PostureSession& session) { return HistoryViewModel::matchesSessionID(session, id); });
    }

    std::unique_ptr<AppContainer> container;
    QList<WindowID> opened;
};

TEST_F(HistoryWiringTest, AStoppedSessionIsListedAtOnceAndTheMainWindowsPlaceholderFollows)
{
    // The container's clock reads Wednesday 8 March 2023, 21:26 in Berlin.
    HistoryPlaceholder placeholder(container->history());
    const HistorySessionList& list = placeholder.sessionList();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(placeholder.monthTitle(), QStringLiteral("March 2023"));
    EXPECT_EQ(placeholder.monthSummary(), QStringLiteral("No sessions this month"));

    container->session().startMonitoring();
    holdLevel(90);
    container->session().stopMonitoring();

    ASSERT_EQ(container->history().sessions().size(), 1);
    // The stop's reload stood in for the one the new revision queued.
    EXPECT_FALSE(container->history().isRefreshQueued());
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("Today, 9:26\u202FPM \u00B7 1m \u00B7 100% good posture"));
    EXPECT_EQ(placeholder.monthTitle(), QStringLiteral("March 2023"));
    EXPECT_EQ(placeholder.monthSummary(), QStringLiteral("1 day tracked \u00B7 1m \u00B7 100% average"));
}

TEST_F(HistoryWiringTest, EachCallerOfTheReloadShowsWhatTheStoreHolds)
{
    struct Row {
        const char* name;
        std::function<void(AppContainer&, const QUuid&)> call;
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
        const QString weekBefore = container->insights().weekSessionCountText();
        const PostureSession session = storeQuietly();
        row.call(*container, session.id);
        EXPECT_TRUE(listed(session.id));
        EXPECT_EQ(container->insights().weekSessionCountText() != weekBefore, row.refreshesInsights);
    }
    const QUuid shown = container->history().sessions().front().id;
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
    container->setLastFinishedSessionID(QUuid::createUuid());
    container->session().startMonitoring();
    holdLevel(10);
    ASSERT_TRUE(container->session().isMonitoring());

    container->history().deleteAll();

    EXPECT_FALSE(container->session().isMonitoring());
    EXPECT_EQ(container->lastFinishedSessionID(), std::nullopt);
    EXPECT_TRUE(container->history().sessions().isEmpty());
    EXPECT_TRUE(container->historyStore().allSessions()->isEmpty());
}

} // namespace
} // namespace stelvane
