/*
 * Checks two things: the sentences storeWarning builds from a StoreProblems value, and the session
 * summary in its window. The warning tests are tables of problems against exact text and need no
 * container. The scene tests build a container, record a session in its history store and then
 * hand its id to setLastFinishedSessionID, since a session is shown when that id leads to a stored
 * record. The buttons report back through an Actions callback, which fills a list the tests read.
 * The size tests give the free screen area themselves, so they don't depend on the screen they run
 * on.
 */
#include "app/shell/SessionSummaryScene.h"
#include "app/screens/monitoring/SessionSummaryReveal.h"
#include "app/screens/monitoring/SessionSummaryView.h"
#include "app/shell/SceneHost.h"
#include "app/shell/SceneWindow.h"
#include "app/shell/StoreWarning.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContext.h"
#include "app/ui_kit/CelebrationBanner.h"
#include "tests/shell/ContainerFixture.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// The history part comes first and the settings part is added after a space. With a temporary
// store the failed history save adds nothing: the row with both flags expects the same text as the
// temporary store alone.
TEST(StoreWarning, TheTemporaryStoreWinsOverAFailedHistorySaveAndAFailedSettingsSaveIsNeverHidden)
{
    const QString temporary
        = QStringLiteral("History couldn't be opened. Sessions recorded now won't be saved after you quit.");
    const QString historyFailed
        = QStringLiteral("A change to your history couldn't be saved. Check free disk space, then try again.");
    const QString settingsFailed = QStringLiteral("Your settings couldn't be saved. Check free disk space.");
    // One merged sentence stands for two failures when the history save failed and the settings
    // failed for lack of space, so the advice to check the disk is given once. With the read-only
    // folder the two sentences stay apart.
    const QString bothFailed = QStringLiteral(
        "Changes to your history and settings couldn't be saved. Check free disk space, then try again.");
    using Cause = Defaults::WriteFailure::Cause;
    // The sentence for a full disk leaves the path out, while the one for a read-only place quotes
    // it. That is why the second failure carries the folder and not the file.
    const Defaults::WriteFailure fullDisk{.cause = Cause::noSpace, .path = QStringLiteral("/home/u/.config/s.conf")};
    const Defaults::WriteFailure readOnly{.cause = Cause::notWritable, .path = QStringLiteral("/home/u/.config")};
    const QString readOnlyFailed
        = QStringLiteral("Your settings couldn't be saved because the folder /home/u/.config is read-only.");
    const struct {
        const char* name;
        StoreProblems problems;
        // No value means that there is nothing to warn about, which the comparison keeps apart
        // from an empty text.
        std::optional<QString> warning;
    } rows[] = {
        {"none", {}, std::nullopt},
        {"history save", {.historySaveFailed = true}, historyFailed},
        {"temporary history", {.historyIsTemporary = true}, temporary},
        {"temporary history and its save", {.historyIsTemporary = true, .historySaveFailed = true}, temporary},
        {"settings save", {.settingsSaveFailure = fullDisk}, settingsFailed},
        {"history and settings saves", {.historySaveFailed = true, .settingsSaveFailure = fullDisk}, bothFailed},
        {"temporary history and settings save", {.historyIsTemporary = true, .settingsSaveFailure = fullDisk},
            temporary + u' ' + settingsFailed},
        {"all three", {.historyIsTemporary = true, .historySaveFailed = true, .settingsSaveFailure = fullDisk},
            temporary + u' ' + settingsFailed},
        // A disk that is not full is not blamed with the history's.
        {"history save and a read-only settings folder", {.historySaveFailed = true, .settingsSaveFailure = readOnly},
            historyFailed + u' ' + readOnlyFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(storeWarning(row.problems), row.warning);
    }
}

// Each cause of a failed settings save, and settings that could not be read, in their words.
TEST(StoreWarning, SaysWhatIsWrongWithTheSettings)
{
    using Cause = Defaults::WriteFailure::Cause;
    // The sentence for a folder in the file's place and the ones about a kept copy quote the path
    // whole, so the expected texts repeat it literally.
    const QString file = QStringLiteral("/home/u/.config/global.orrowin.stelvane.mac.conf");
    const QString kept = file + QStringLiteral(".unreadable-20250314-092653");
    // With several problems the failed save is told first, then what couldn't be read, then where
    // the old file is. When both unreadable flags are set, the wording for wholly lost settings
    // wins. A kept-aside path turns "will be kept as a copy" into "was kept as" with that path.
    // The description of another failure goes into brackets with its first letter lowered:
    // "Input/output error" becomes "(input/output error)".
    const struct {
        const char* name;
        StoreProblems problems;
        const char* warning;
    } rows[] = {
        {"a full disk", {.settingsSaveFailure = Defaults::WriteFailure{.cause = Cause::noSpace, .path = file}},
            "Your settings couldn't be saved. Check free disk space."},
        {"a read-only folder",
            {.settingsSaveFailure
                = Defaults::WriteFailure{.cause = Cause::notWritable, .path = QStringLiteral("/home/u/.config")}},
            "Your settings couldn't be saved because the folder /home/u/.config is read-only."},
        {"a folder in the file's place",
            {.settingsSaveFailure = Defaults::WriteFailure{.cause = Cause::folderInTheWay, .path = file}},
            "Your settings couldn't be saved because /home/u/.config/global.orrowin.stelvane.mac.conf is a folder, "
            "not a file."},
        {"another failure",
            {.settingsSaveFailure = Defaults::WriteFailure{.cause = Cause::other,
                 .path = file,
                 .description = QStringLiteral("Input/output error")}},
            "Your settings couldn't be saved (input/output error)."},
        {"unreadable settings, not yet replaced", {.settingsUnreadable = true, .settingsFilePartlyUnreadable = true},
            "Your saved settings couldn't be read, so Stelvane started with default settings. The old file will be "
            "kept as a copy when settings are next saved."},
        {"unreadable settings, kept aside", {.settingsUnreadable = true, .settingsKeptAsidePath = kept},
            "Your saved settings couldn't be read, so Stelvane started with default settings. The old file was kept "
            "as /home/u/.config/global.orrowin.stelvane.mac.conf.unreadable-20250314-092653."},
        {"part of the file unreadable, kept aside",
            {.settingsFilePartlyUnreadable = true, .settingsKeptAsidePath = kept},
            "Part of your settings file couldn't be read. The old file was kept as "
            "/home/u/.config/global.orrowin.stelvane.mac.conf.unreadable-20250314-092653."},
        {"kept aside, and the next save failed",
            {.settingsSaveFailure = Defaults::WriteFailure{.cause = Cause::noSpace, .path = file},
                .settingsUnreadable = true,
                .settingsKeptAsidePath = kept},
            "Your settings couldn't be saved. Check free disk space. Your saved settings couldn't be read, so "
            "Stelvane started with default settings. The old file was kept as "
            "/home/u/.config/global.orrowin.stelvane.mac.conf.unreadable-20250314-092653."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows hold plain UTF-8 literals, so they are decoded before the comparison. A result
        // without a value fails each row of this table.
        EXPECT_EQ(storeWarning(row.problems), QString::fromUtf8(row.warning));
    }
}

// A session that cannot be kept beside the store is said after the history's own problem.
TEST(StoreWarning, SaysWhenTheLatestSessionCannotBeKept)
{
    // diskFull alone picks the sentence about the full disk; the description "No space left on
    // device" appears nowhere in the expected text.
    const RunningSessionRecord::WriteFailure fullDisk{
        .description = QStringLiteral("No space left on device"), .diskFull = true};
    // diskFull keeps its default, so the sentence falls back to quoting the description, again
    // with a small first letter.
    const RunningSessionRecord::WriteFailure broken{.description = QStringLiteral("Input/output error")};
    const struct {
        const char* name;
        StoreProblems problems;
        const char* warning;
    } rows[] = {
        {"a full disk", {.sessionKeepingFailure = fullDisk},
            "Your latest session can't be kept safe because the disk is full. Free some disk space so it isn't lost "
            "if Stelvane quits."},
        {"another failure", {.sessionKeepingFailure = broken},
            "Your latest session can't be kept safe (input/output error), so it may be lost if Stelvane quits."},
        {"after a failed save", {.historySaveFailed = true, .sessionKeepingFailure = fullDisk},
            "A change to your history couldn't be saved. Check free disk space, then try again. Your latest session "
            "can't be kept safe because the disk is full. Free some disk space so it isn't lost if Stelvane quits."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(storeWarning(row.problems), QString::fromUtf8(row.warning));
    }
}

// Gives each scene test a built container and a record of the ids passed to the history callback.
// The scenes are made inside the tests, so they are gone before the container they were given.
class SessionSummarySceneTest : public test::ContainerFixture {
protected:
    // Stores a session and returns it, so that the caller can publish its id. The check on the
    // save is an EXPECT because a fatal ASSERT can't be used in a function that returns a value.
    PostureSession storedSession()
    {
        // The session lasts 700,000,000 - 699,999,000 = 1000 seconds, and the good posture time is
        // set to the same 1000. It is therefore upright throughout and longer than ten minutes
        // (600 seconds), which the badge and goal test at the end relies on.
        PostureSession session{.startDate = Date{699'999'000.0}, .endDate = Date{700'000'000.0}};
        session.goodPostureDuration = 1000;
        EXPECT_TRUE(container->historyStore().recordSession(session).has_value());
        return session;
    }

    // True when the scene holds the placeholder with the expected content and at its fixed size.
    // The size is compared on scenes that were never shown, so it has to be set without waiting
    // for a show or a layout pass. Without a placeholder the answer is false.
    static bool showsEmptyState(const SessionSummaryScene& scene)
    {
        const auto* empty = scene.findChild<ContentUnavailableView*>();
        return empty && empty->content() == SessionSummaryScene::emptyStateContent()
            && empty->size() == SessionSummaryScene::emptyStateSize;
    }

    // Built while the fixture's members are initialised. The base class is complete by then, so
    // its build() can be called.
    std::unique_ptr<AppContainer> container = build();
    QList<QUuid> shownInHistory;
    // The lambda holds the fixture's own pointer. The scenes get the callback during a test and
    // the fixture lives until the test is over, so the pointer stays valid for their clicks.
    SessionSummaryScene::Actions actions{
        .showSessionInHistory = [this](const QUuid& id) { shownInHistory.append(id); },
    };
};

TEST_F(SessionSummarySceneTest, FollowsTheLastFinishedSessionAndEmptiesWhenItIsDeleted)
{
    // The scene is made before any session exists and is not told to refresh later. Every change
    // below has to reach it through the container.
    SessionSummaryScene scene(*container, actions);
    EXPECT_FALSE(scene.shownSession());
    EXPECT_TRUE(showsEmptyState(scene));

    const PostureSession first = storedSession();
    // The record is stored before its id is published. In the other order the id would lead to
    // nothing and the scene would stay empty.
    container->setLastFinishedSessionID(first.id);
    EXPECT_EQ(scene.shownSession(), first.id);
    // The placeholder must really be gone: findChild also finds a hidden child, or one still
    // waiting for a queued deletion.
    EXPECT_FALSE(scene.findChild<ContentUnavailableView*>());

    const PostureSession second = storedSession();
    container->setLastFinishedSessionID(second.id);
    EXPECT_EQ(scene.shownSession(), second.id);

    // The test empties the store without touching the last finished id itself, so the deletion
    // alone must bring the placeholder back.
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
        // Both passes share the list, so the id added by "viewInHistory" must go before "done" is
        // checked.
        shownInHistory.clear();
        // Made with new because the window deletes itself when it closes. A local window would
        // then be destroyed twice.
        auto* window = new SceneWindow({.title = QStringLiteral("Session Summary")}, QString());
        window->slot().setScreen(new SessionSummaryScene(*container, actions));
        window->present();
        const QPointer<SceneWindow> alive(window);

        window->findChild<QPushButton*>(QString::fromUtf8(button))->click();
        // Closing only queues the deletion, and no event loop runs here to carry it out. Sending
        // the deferred deletions by hand destroys the window, which turns the QPointer above to
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive);
        // The names are C strings, so qstrcmp compares their text where == would compare
        // addresses. "viewInHistory" expects exactly the one id and "done" an empty list.
        EXPECT_EQ(shownInHistory, qstrcmp(button, "done") == 0 ? QList<QUuid>{} : QList<QUuid>{session.id});
    }
}

// Each side is the wanted length, cut to the free length less the frame, then raised to the
// minimum. On the 1280 x 720 screen the free height is 688 and the title bar takes 40, which gives
// 648, below the wanted 660. With 480 free, 440 would be left, so the minimum of 520 wins even
// though the window then overhangs the screen.
TEST(SceneWindowSize, TheWantedSizeWithinTheScreenLessTheFrameNeverBelowTheMinimum)
{
    const QSize ideal = SessionSummaryView::idealSize;
    const QSize minimum = SessionSummaryView::minimumSize;
    // The margins run left, top, right, bottom, so this frame costs height and no width. The drawn
    // frame in the third row takes 30 + 4 from the height: 690 - 34 = 656.
    const QMargins titleBar(0, SceneWindow::titleBarAllowance, 0, 0);
    const struct {
        const char* name;
        QRect available;
        QMargins frame;
        QSize size;
    } rows[] = {
        {"1366 x 768 under a 32-point panel", QRect(0, 32, 1366, 736), titleBar, ideal},
        {"1280 x 720 under a 32-point panel", QRect(0, 32, 1280, 688), titleBar, QSize(580, 648)},
        {"a drawn frame of 4 and a 30-point title", QRect(0, 0, 1280, 690), QMargins(4, 30, 4, 4), QSize(580, 656)},
        {"a screen shorter than the minimum", QRect(0, 0, 800, 480), titleBar, QSize(580, 520)},
        {"a screen narrower than the ideal", QRect(0, 0, 560, 900), titleBar, QSize(560, 660)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fittedWindowSize(ideal, minimum, row.available, row.frame), row.size);
    }
}

TEST_F(SessionSummarySceneTest, OnSmallScreensTheWindowFitsAndItsReportScrolls)
{
    const PostureSession session = storedSession();
    container->setLastFinishedSessionID(session.id);
    const struct {
        const char* name;
        QRect available;
    } screens[] = {
        {"1366 x 768", QRect(0, 32, 1366, 736)},
        {"1280 x 720", QRect(0, 32, 1280, 688)},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        SceneWindow window(SceneHost::layoutOf(WindowID::summary), QString());
        // This window is a local object, so its deletion on close has to be off.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.slot().setScreen(new SessionSummaryScene(*container, actions));
        // The free area is passed in, so the window is sized for the row's screen and not for the
        // real one.
        window.present(screen.available);
        // Lets the pending layout work finish, because the window's size and the scroll range are
        // read next.
        QCoreApplication::processEvents();

        // The window with a title bar, from the frame's corner, lies inside the screen's free area.
        const QRect frame(window.pos(), window.size().grownBy(QMargins(0, SceneWindow::titleBarAllowance, 0, 0)));
        // pos() includes the window frame but size() does not, hence the allowance added to the
        // height. At 1280 x 720 a height of 648 plus 40 fills the 688 exactly, so one more point
        // would fail.
        EXPECT_TRUE(screen.available.contains(frame)) << frame.height() << " of " << screen.available.height();
        // expandedTo takes the larger value of each side. Getting the same size back means neither
        // side is below the minimum.
        EXPECT_EQ(window.size().expandedTo(SessionSummaryView::minimumSize), window.size());
        // The report scrolls inside it, above the buttons.
        const auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("summaryScroll"));
        ASSERT_TRUE(scroll);
        // A maximum above zero means the report is taller than the part of it that is visible.
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        const QPushButton* done = window.findChild<QPushButton*>(QStringLiteral("done"));
        // The button's corner is mapped to window coordinates first, since its own geometry is
        // relative to its parent. Its whole rectangle must lie inside the window, so it can be
        // reached without scrolling.
        EXPECT_TRUE(window.rect().contains(QRect(done->mapTo(&window, QPoint(0, 0)), done->size())));
    }
}

TEST_F(SessionSummarySceneTest, TheSummaryRevealsWhatTheSessionEarnedAgainstTheHistoryWithoutIt)
{
    // The only session: both first badges and the two goals it closed on its own.
    const PostureSession session = storedSession();
    container->setLastFinishedSessionID(session.id);
    // The id is set before the scene exists, so the scene must pick up the current session while
    // it is constructed and not only on a later change.
    SessionSummaryScene scene(*container, actions);
    auto* summary = scene.findChild<SessionSummaryView*>();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->stats().session().id, session.id);
    EXPECT_FALSE(summary->reveal().hasStarted()) << "the reveal waits for the window to show";
    EXPECT_FALSE(scene.findChild<CelebrationBanner*>());

    // Showing the scene starts the reveal, and the banner must exist as soon as the call returns,
    // as no events are processed in between.
    scene.show();
    const auto* banner = scene.findChild<CelebrationBanner*>();
    ASSERT_TRUE(banner);
    QStringList titles;
    for (const CelebrationBannerRow& row : banner->rows()) {
        titles.append(row.title);
    }
    // The order counts too: badges come before closed goals.
    EXPECT_EQ(titles,
        QStringList(
            {QStringLiteral("New badge: First calibration"), QStringLiteral("New badge: First 10-minute session"),
                QStringLiteral("Check-in closed"), QStringLiteral("Upright closed")}));
    // The session is already in the store at this point. If it were counted as earlier history,
    // its first badges would look earned before and the number would fall below four.
    EXPECT_EQ(scene.celebrations(session).size(), 4);
}

} // namespace
} // namespace stelvane
