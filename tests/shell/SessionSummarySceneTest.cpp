#include "app/shell/SessionSummaryScene.h"
#include "app/screens/monitoring/SessionSummaryReveal.h"
#include "app/screens/monitoring/SessionSummaryView.h"
#include "app/shell/SceneWindow.h"
#include "app/shell/StoreWarning.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContext.h"
#include "app/ui_kit/CelebrationBanner.h"
#include "tests/shell/ContainerFixture.h"

#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

TEST(StoreWarning, TheTemporaryStoreWinsOverAFailedHistorySaveAndAFailedSettingsSaveIsNeverHidden)
{
    const QString temporary
        = QStringLiteral("History couldn't be opened. Sessions recorded now won't be saved after you quit.");
    const QString historyFailed
        = QStringLiteral("A change to your history couldn't be saved. Check free disk space, then try again.");
    const QString settingsFailed = QStringLiteral("Your settings couldn't be saved. Check free disk space.");
    const QString bothFailed = QStringLiteral(
        "Changes to your history and settings couldn't be saved. Check free disk space, then try again.");
    const struct {
        const char* name;
        StoreProblems problems;
        std::optional<QString> warning;
    } rows[] = {
        {"none", {}, std::nullopt},
        {"history save", {.historySaveFailed = true}, historyFailed},
        {"temporary history", {.historyIsTemporary = true}, temporary},
        {"temporary history and its save", {.historyIsTemporary = true, .historySaveFailed = true}, temporary},
        {"settings save", {.settingsSaveFailed = true}, settingsFailed},
        {"history and settings saves", {.historySaveFailed = true, .settingsSaveFailed = true}, bothFailed},
        {"temporary history and settings save", {.historyIsTemporary = true, .settingsSaveFailed = true},
            temporary + u' ' + settingsFailed},
        {"all three", {.historyIsTemporary = true, .historySaveFailed = true, .settingsSaveFailed = true},
            temporary + u' ' + settingsFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(storeWarning(row.problems), row.warning);
    }
}

class SessionSummarySceneTest : public test::ContainerFixture {
protected:
    PostureSession storedSession()
    {
        PostureSession session{.startDate = Date{699'999'000.0}, .endDate = Date{700'000'000.0}};
        session.goodPostureDuration = 1000;
        EXPECT_TRUE(container->historyStore().recordSession(session).has_value());
        return session;
    }

    static bool showsEmptyState(const SessionSummaryScene& scene)
    {
        const auto* empty = scene.findChild<ContentUnavailableView*>();
        return empty && empty->content() == SessionSummaryScene::emptyStateContent()
            && empty->size() == SessionSummaryScene::emptyStateSize;
    }

    std::unique_ptr<AppContainer> container = build();
    QList<QUuid> shownInHistory;
    SessionSummaryScene::Actions actions{
        .showSessionInHistory = [this](const QUuid& id) { shownInHistory.append(id); },
    };
};

TEST_F(SessionSummarySceneTest, FollowsTheLastFinishedSessionAndEmptiesWhenItIsDeleted)
{
    SessionSummaryScene scene(*container, actions);
    EXPECT_FALSE(scene.shownSession());
    EXPECT_TRUE(showsEmptyState(scene));

    const PostureSession first = storedSession();
    container->setLastFinishedSessionID(first.id);
    EXPECT_EQ(scene.shownSession(), first.id);
    EXPECT_FALSE(scene.findChild<ContentUnavailableView*>());

    const PostureSession second = storedSession();
    container->setLastFinishedSessionID(second.id);
    EXPECT_EQ(scene.shownSession(), second.id);

    container->historyStore().deleteAll();
    EXPECT_FALSE(scene.shownSession());
    EXPECT_TRUE(showsEmptyState(scene));
    // An identifier whose record never arrived shows the empty state too.
    container->setLastFinishedSessionID(QUuid::createUuid());
    EXPECT_TRUE(showsEmptyState(scene));
}

TEST_F(SessionSummarySceneTest, ViewInHistoryShowsTheSessionThenClosesAndDoneOnlyCloses)
{
    const PostureSession session = storedSession();
    container->setLastFinishedSessionID(session.id);
    for (const char* button : {"viewInHistory", "done"}) {
        SCOPED_TRACE(button);
        shownInHistory.clear();
        auto* window = new SceneWindow({.title = QStringLiteral("Session Summary")}, QString());
        window->slot().setScreen(new SessionSummaryScene(*container, actions));
        window->present();
        const QPointer<SceneWindow> alive(window);

        window->findChild<QPushButton*>(QString::fromUtf8(button))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive);
        EXPECT_EQ(shownInHistory, qstrcmp(button, "done") == 0 ? QList<QUuid>{} : QList<QUuid>{session.id});
    }
}

TEST_F(SessionSummarySceneTest, TheSummaryRevealsWhatTheSessionEarnedAgainstTheHistoryWithoutIt)
{
    // The only session: both first badges and the two goals it closed on its own.
    const PostureSession session = storedSession();
    container->setLastFinishedSessionID(session.id);
    SessionSummaryScene scene(*container, actions);
    auto* summary = scene.findChild<SessionSummaryView*>();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->stats().session().id, session.id);
    EXPECT_FALSE(summary->reveal().hasStarted()) << "the reveal waits for the window to show";
    EXPECT_FALSE(scene.findChild<CelebrationBanner*>());

    scene.show();
    const auto* banner = scene.findChild<CelebrationBanner*>();
    ASSERT_TRUE(banner);
    QStringList titles;
    for (const CelebrationBannerRow& row : banner->rows()) {
        titles.append(row.title);
    }
    EXPECT_EQ(titles,
        QStringList(
            {QStringLiteral("New badge: First calibration"), QStringLiteral("New badge: First 10-minute session"),
                QStringLiteral("Check-in closed"), QStringLiteral("Upright closed")}));
    EXPECT_EQ(scene.celebrations(session).size(), 4);
}

} // namespace
} // namespace stelvane
