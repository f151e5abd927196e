/*
 * Drives the main window through real clicks, keys and direct calls, and checks what it then has
 * on screen, in its toolbar and in its session path. The tests fall into two groups by fixture.
 * The first builds a bare window and fills its sections with plain widgets, so it checks the
 * window's own rules; the second builds the window through the container and scenes over a store,
 * so a recorded session can be followed to charts, lists, headings and the banner. Much of the
 * window's work is posted rather than immediate, so many tests flush one kind of Qt event before
 * they look.
 */
#include "app/shell/MainWindow.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistoryCalendarView.h"
#include "app/screens/history/HistoryDayList.h"
#include "app/screens/history/HistoryDayListModel.h"
#include "app/screens/history/HistoryDayPanel.h"
#include "app/screens/history/HistoryView.h"
#include "app/screens/history/PostureTrendChart.h"
#include "app/screens/history/TrendCard.h"
#include "app/screens/monitoring/SessionCards.h"
#include "app/screens/monitoring/SessionDetailScreen.h"
#include "app/shell/AppScenes.h"
#include "app/shell/MainSidebar.h"
#include "app/shell/StorageBanner.h"
#include "app/shell/StoreWarning.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContext.h"
#include "app/ui_kit/AdaptiveGrid.h"
#include "app/ui_kit/DailyGoalsCard.h"
#include "app/ui_kit/DayTimelineChart.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/SettingsToolbarButton.h"
#include "app/ui_kit/StatCard.h"
#include "tests/screens/SessionFixtures.h"
#include "tests/shell/ContainerFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>

namespace stelvane {
namespace {

// Clicks a row as a user would. Item views take mouse input on their viewport, and
// visualItemRect() gives viewport coordinates, so the click must go there and not to the sidebar
// itself. The list has to be laid out first, or the rectangle is not yet meaningful.
void clickSidebarRow(MainWindow& window, SidebarItem item)
{
    auto* sidebar = window.findChild<MainSidebar*>();
    const QRect row = sidebar->visualItemRect(sidebar->item(static_cast<int>(sidebarIndex(item))));
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, row.center());
}

// Whether the toolbar shows `widget` once it has laid itself out.
bool onToolbar(const QWidget* widget)
{
    // Showing or hiding toolbar items settles in a posted layout request. Sending those now avoids
    // a turn of the whole event loop, which could run unrelated work. The visibility is then asked
    // relative to the window, so the answer does not depend on the window itself being shown, and
    // a null widget counts as not shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return widget && widget->isVisibleTo(widget->window());
}

class MainWindowTest : public ::testing::Test {
protected:
    // Declaration order matters: the window is handed the kit and the commands, so both are built
    // before it and destroyed after it.
    KitEnvironment kit;
    MenuCommands commands{{}};
    MainWindow window{commands, kit, false};
};

TEST_F(MainWindowTest, ChoosingASectionInTheSidebarPopsAPushedSession)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.selection(), SidebarItem::today);
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();

    window.setSelection(SidebarItem::history);
    window.pushSession(first);
    window.pushSession(second);
    EXPECT_TRUE(window.backAction()->isVisible());
    // With first and second pushed, one step back removes just the last, leaving {first}.
    window.backAction()->trigger();
    EXPECT_EQ(window.sessionPath(), QList<QUuid>{first});

    // Another section, then the section already on screen: both leave the pushed session.
    clickSidebarRow(window, SidebarItem::trends);
    EXPECT_EQ(window.selection(), SidebarItem::trends);
    EXPECT_TRUE(window.sessionPath().isEmpty());
    EXPECT_FALSE(window.backAction()->isVisible());
    window.pushSession(first);
    // This row is already the current one, so the list reports no change of current item. The pop
    // therefore has to follow from the click itself, and this step would fail if the window
    // listened for changes alone.
    clickSidebarRow(window, SidebarItem::trends);
    EXPECT_TRUE(window.sessionPath().isEmpty());
    // The keyboard chooses too.
    window.pushSession(first);
    // Down moves from Trends to the row beneath it, Insights, so this also relies on the order of
    // the rows. Keys go to the list, not to its viewport.
    QTest::keyClick(window.findChild<MainSidebar*>(), Qt::Key_Down);
    EXPECT_EQ(window.selection(), SidebarItem::insights);
    EXPECT_TRUE(window.sessionPath().isEmpty());
}

TEST_F(MainWindowTest, APushedSessionShowsItsDetailUntilTheLastPop)
{
    QList<QUuid> made;
    // The factory notes each id it is asked for, so the final comparison with {id} proves that one
    // push makes one detail, and that the pops make none.
    window.setSessionDetailFactory([&made](const QUuid& id) {
        made.append(id);
        return new QWidget;
    });
    const QUuid id = QUuid::createUuid();
    window.setSelection(SidebarItem::history);
    window.pushSession(id);
    ASSERT_FALSE(window.sessionDetail().showsPlaceholder());
    // A QPointer turns null when its widget is destroyed, which lets the test see the deletion
    // below without touching a dead object.
    const QPointer<QWidget> detail = window.sessionDetail().screen();
    EXPECT_TRUE(detail->isVisibleTo(&window));
    EXPECT_FALSE(window.section(SidebarItem::history).isVisibleTo(&window));

    // A detail may pop itself from its own signal: it goes once that has returned.
    QObject::connect(detail, &QObject::objectNameChanged, &window, &MainWindow::popSession);
    detail->setObjectName(QStringLiteral("popped"));
    // The pop ran inside the detail's own signal, with setObjectName() still on the stack. The
    // detail is hidden at once, but its deletion has to wait, or the sender would be destroyed
    // while it is still emitting.
    EXPECT_FALSE(detail->isVisibleTo(&window));
    // Deferred deletions are not carried out until they are delivered, and no event loop runs
    // here, so they are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(detail) << "the detail goes with its pop";
    EXPECT_TRUE(window.section(SidebarItem::history).isVisibleTo(&window));
    // The path is already empty here. A further pop must change nothing and must not ask the
    // factory for another detail.
    window.popSession();
    EXPECT_TRUE(window.sessionPath().isEmpty());
    EXPECT_EQ(made, QList<QUuid>{id});
}

TEST_F(MainWindowTest, ASectionIsBuiltOnceWhenItFirstComesOnScreen)
{
    std::map<SidebarItem, int> built;
    for (const SidebarItem item : {SidebarItem::today, SidebarItem::history, SidebarItem::progress}) {
        // The item is captured by value because the loop variable is gone by the time a later
        // selection runs the builder; the counts are captured by reference so that the test can
        // read them. Each builder also adds a toolbar item, so a second run would leave a
        // duplicate there as well as a second screen.
        window.setSectionBuilder(item, [this, &built, item] {
            ++built[item];
            window.section(item).setScreen(new QWidget);
            window.addToolbarItem(item, new QWidget);
        });
    }
    // The section on screen is built at once; the others wait.
    EXPECT_EQ(built, (std::map<SidebarItem, int>{{SidebarItem::today, 1}}));
    EXPECT_TRUE(window.section(SidebarItem::history).showsPlaceholder());

    window.setSelection(SidebarItem::history);
    EXPECT_FALSE(window.section(SidebarItem::history).showsPlaceholder());
    window.setSelection(SidebarItem::today);
    // The second visit to History must reuse the screen from the first, so its count stays at 1 in
    // the comparison below.
    window.setSelection(SidebarItem::history);
    // Under a pushed session the section beneath is built too, ready for the pop.
    window.setSelection(SidebarItem::progress);
    window.pushSession(QUuid::createUuid());
    EXPECT_EQ(built,
        (std::map<SidebarItem, int>{{SidebarItem::today, 1}, {SidebarItem::history, 1}, {SidebarItem::progress, 1}}));
    // Insights was given no builder and was never selected, so its placeholder stays.
    EXPECT_TRUE(window.section(SidebarItem::insights).showsPlaceholder());
}

TEST_F(MainWindowTest, TheSidebarStartsAt200AndStaysBetween180And260)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* sidebar = window.findChild<MainSidebar*>();
    auto* splitter = window.findChild<QSplitter*>();
    EXPECT_EQ(sidebar->width(), MainWindow::sidebarIdealWidth);
    // One size below the range and one above it: 40 is raised to 180 and 400 is cut to 260. The
    // second pane gets the rest of 980, so the two sizes asked for are consistent.
    for (const int wanted : {40, 400}) {
        splitter->setSizes({wanted, 980 - wanted});
        EXPECT_EQ(sidebar->width(), wanted < 180 ? 180 : 260) << wanted;
    }
    // Every row is its section's title with its symbol, and no symbol is unknown.
    const int fallbacks = kit.symbols().fallbackCount();
    for (const SidebarItem item : allCases<SidebarItem>()) {
        QListWidgetItem* row = sidebar->item(static_cast<int>(sidebarIndex(item)));
        EXPECT_EQ(row->text(), sidebarTitle(item));
        EXPECT_EQ(row->data(Qt::DecorationRole).toString(), sidebarSymbolName(item));
    }
    // Rendering to a pixmap paints the rows immediately, which makes the symbols be looked up
    // without waiting for a paint event.
    sidebar->grab();
    EXPECT_EQ(kit.symbols().fallbackCount(), fallbacks);
}

TEST_F(MainWindowTest, TheToolbarShowsTheItemsOfTheSectionOnScreen)
{
    auto* settings = window.findChild<SettingsToolbarButton*>();
    auto* progressItem = new QWidget;
    auto* everywhere = new QWidget;
    window.addToolbarItem(SidebarItem::progress, progressItem);
    window.addWindowToolbarItem(everywhere);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // On Today neither the settings button nor the Progress item may show, while the window-wide
    // item does. The steps below move through Trends, a pushed session and Progress, and the
    // window-wide item must stay through the push.
    EXPECT_FALSE(onToolbar(settings));
    EXPECT_FALSE(onToolbar(progressItem));
    EXPECT_TRUE(onToolbar(everywhere));
    EXPECT_EQ(window.navigationTitle(), QString());

    window.setSidebarSelection(SidebarItem::trends);
    EXPECT_TRUE(onToolbar(settings));
    EXPECT_EQ(window.navigationTitle(), QStringLiteral("Trends"));
    int settingsOpened = 0;
    QObject::connect(commands.settings(), &QAction::triggered, [&settingsOpened] { ++settingsOpened; });
    // The button has to reach the shared settings command, and the counter shows that one click
    // triggers it exactly once.
    settings->click();
    EXPECT_EQ(settingsOpened, 1);

    // A pushed session has the back control instead of the section's items.
    window.pushSession(QUuid::createUuid());
    EXPECT_FALSE(onToolbar(settings));
    EXPECT_TRUE(onToolbar(everywhere));
    EXPECT_EQ(window.navigationTitle(), QString());

    window.setSidebarSelection(SidebarItem::progress);
    EXPECT_TRUE(onToolbar(progressItem));
    EXPECT_FALSE(onToolbar(settings));
}

TEST_F(MainWindowTest, InsightsColumnsStayWithin296WhileTheDashboardsFillTheWidenedWindow)
{
    // Each slot holds a grid of tiles over the columns the window gives its screen.
    const auto fillSlot = [this](SidebarItem item, const AdaptiveGridColumn& column) {
        auto* screen = new QWidget;
        auto* grid = new AdaptiveGridLayout(column, screen);
        for (int i = 0; i < 12; ++i) {
            grid->addWidget(new QWidget);
        }
        window.section(item).setScreen(screen);
        return screen;
    };
    QWidget* dashboard = fillSlot(SidebarItem::today, MainWindow::dashboardColumns);
    QWidget* insights = fillSlot(SidebarItem::insights, MainWindow::insightsColumns);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (const int width : {860, 1280, 2400}) {
        SCOPED_TRACE(width);
        window.resize(width, 700);
        for (QWidget* screen : {dashboard, insights}) {
            window.setSelection(screen == dashboard ? SidebarItem::today : SidebarItem::insights);
            // Changing the section or the size posts layout requests; without sending them the
            // tiles could still have the geometry of the previous width.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // The cast holds because fillSlot() gave both screens this layout.
            const auto* grid = static_cast<AdaptiveGridLayout*>(screen->layout());
            // The slot widens with the window; the sidebar does not.
            EXPECT_EQ(screen->width(), width - MainWindow::sidebarIdealWidth - 1);
            const AdaptiveGridTrack track = grid->track();
            const int tileWidth = grid->itemAt(0)->widget()->width();
            EXPECT_EQ(tileWidth, track.width);
            // Insights tiles have an upper bound, so in a wide window they stop at 296 instead of
            // stretching to fill the row.
            if (screen == insights) {
                EXPECT_GE(tileWidth, 180);
                EXPECT_LE(tileWidth, 296);
            } else {
                // Without a maximum the columns take the whole width between them.
                EXPECT_GE(tileWidth, 240);
                // Whole-pixel widths lose less than one pixel per column, hence the allowance of
                // track.count. For example, eight columns in 2199 share 2199 - 7 * 16 = 2087,
                // which is 260 each, and 8 * 260 + 112 = 2192 is above 2199 - 8 = 2191.
                EXPECT_GT(track.count * tileWidth + (track.count - 1) * 16, screen->width() - track.count);
            }
        }
    }
}

// The main window as the app makes it: over the container, filled by the scenes.
class MainWindowSceneTest : public test::ContainerFixture {
protected:
    // The tests rely on the main window being open once this has run.
    void SetUp() override { scenes.appear(); }

    // Null while the main window is closed, which is how the tests tell a closed window from an
    // open one. Ask again after a close or reopen, as an earlier pointer may be dead.
    MainWindow* mainWindow() { return qobject_cast<MainWindow*>(scenes.host().window(WindowID::main)); }

    // The window is destroyed by a deferred deletion, so closing alone is not enough: once that is
    // delivered, the host no longer has it and mainWindow() gives null.
    static void closeWindow(QWidget* window)
    {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PostureSession storedSession(double minutesAgo)
    {
        // Times count back from the fixture's start: storedSession(30) runs from 2400 to 1800
        // seconds before it, ten minutes in all. The good posture time is the same 600 seconds, so
        // the session is 100% good. Calls with 30 and 90 give two sessions that do not overlap,
        // the 90 being the older.
        PostureSession session{.startDate = Date{start.secondsSinceReference - minutesAgo * 60 - 600},
            .endDate = Date{start.secondsSinceReference - minutesAgo * 60}};
        session.goodPostureDuration = 600;
        EXPECT_TRUE(container->historyStore().recordSession(session).has_value());
        // The model would reload on the next turn of the event loop.
        container->history().reload();
        return session;
    }

    // Makes each insert into the session table fail inside the database, so a save goes through
    // its real error path. A temporary trigger belongs to the connection and is not written to the
    // database file. It stays in force until acceptSaves() drops it.
    void refuseSaves()
    {
        ASSERT_TRUE(store->mainContext()
                .database()
                .execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ZPOSTURESESSION "
                         "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
                .has_value());
    }
    void acceptSaves() { ASSERT_TRUE(store->mainContext().database().execute("DROP TRIGGER refuse").has_value()); }

    // The scenes refer to the container, so it has to be declared first: it is then built before
    // them and outlives them.
    std::unique_ptr<AppContainer> container = build();
    AppScenes scenes{*container, {}};
};

TEST_F(MainWindowSceneTest, TheTrendsSectionShowsTheCardOverTheStoredHistory)
{
    MainWindow* window = mainWindow();
    ASSERT_TRUE(window);
    storedSession(30);
    window->setSidebarSelection(SidebarItem::trends);
    auto* trends = qobject_cast<PostureTrendChart*>(window->section(SidebarItem::trends).screen());
    ASSERT_TRUE(trends);
    // Coming on screen refreshes the trend.
    EXPECT_TRUE(trends->card().isVisible());
    // One session lies on one day, so one day counts as tracked.
    EXPECT_EQ(trends->card().trackedDaysText(), QStringLiteral("1 of 30 days tracked"));
}

TEST_F(MainWindowSceneTest, ShowingASessionInHistoryOpensOrTurnsTheWindowToIt)
{
    const PostureSession session = storedSession(30);
    // A second stored session makes sure that the id decides what is pushed, not the mere presence
    // of a session.
    storedSession(90);

    // Closed: it opens at History with the session pushed.
    closeWindow(mainWindow());
    ASSERT_FALSE(mainWindow());
    container->showSessionInHistory(session.id);
    MainWindow* window = mainWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->selection(), SidebarItem::history);
    EXPECT_EQ(window->sessionPath(), QList<QUuid>{session.id});
    // The request has to be used up once it is carried out. A pending item or selection left
    // behind could send the window back to History later.
    EXPECT_EQ(container->pendingSidebarItem(), std::nullopt);
    EXPECT_TRUE(container->history().selection().isEmpty());

    // Open on Trends: it turns to History and pushes the session.
    window->setSidebarSelection(SidebarItem::trends);
    container->showSessionInHistory(session.id);
    // The same pointer shows that the open window was turned, not replaced by a new one.
    EXPECT_EQ(mainWindow(), window);
    EXPECT_EQ(window->selection(), SidebarItem::history);
    EXPECT_EQ(window->sessionPath(), QList<QUuid>{session.id});
}

TEST_F(MainWindowSceneTest, OpeningTheAppOpensOrTurnsTheWindowToToday)
{
    const PostureSession session = storedSession(30);

    // Closed: it opens on Today.
    closeWindow(mainWindow());
    ASSERT_FALSE(mainWindow());
    container->showToday();
    MainWindow* window = mainWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->selection(), SidebarItem::today);

    // Open in History with a session pushed: it turns back to Today.
    container->showSessionInHistory(session.id);
    // Without this check the empty path below would prove nothing, since it could have been empty
    // all along.
    ASSERT_EQ(window->sessionPath(), QList<QUuid>{session.id});
    container->showToday();
    EXPECT_EQ(mainWindow(), window);
    EXPECT_EQ(window->selection(), SidebarItem::today);
    EXPECT_TRUE(window->sessionPath().isEmpty());
    EXPECT_EQ(container->pendingSidebarItem(), std::nullopt);
}

TEST_F(MainWindowSceneTest, APendingItemSelectsItsSectionClearsTheHistorySelectionAndPushesOnlyOneSession)
{
    const QUuid a = storedSession(30).id;
    const QUuid b = storedSession(90).id;
    // A session is pushed when the pending item is History, exactly one session is selected and
    // that session is still stored. Each other row breaks one or more of those conditions and must
    // end with an empty path.
    const struct {
        const char* name;
        SidebarItem pending;
        QSet<QUuid> selected;
        QList<QUuid> pushed;
    } rows[] = {
        {"history, one selected", SidebarItem::history, {a}, {a}},
        {"history, none selected", SidebarItem::history, {}, {}},
        {"history, two selected", SidebarItem::history, {a, b}, {}},
        {"history, one selected that is gone", SidebarItem::history, {QUuid::createUuid()}, {}},
        {"insights, one selected", SidebarItem::insights, {a}, {}},
        {"today, two selected", SidebarItem::today, {a, b}, {}},
    };
    MainWindow* window = mainWindow();
    ASSERT_TRUE(window);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from a section that no row asks for, with an unrelated session pushed.
        // So the selection has to move each time, and a path that was not reset would still hold
        // the stray id.
        window->setSidebarSelection(SidebarItem::progress);
        window->pushSession(QUuid::createUuid());
        // The selection must be set before the pending item: the window acts on the pending item
        // at once and reads the selection then. The checks below follow without a turn of the
        // event loop.
        container->history().setSelection(row.selected);
        container->setPendingSidebarItem(row.pending);

        EXPECT_EQ(window->selection(), row.pending);
        EXPECT_EQ(window->sessionPath(), row.pushed);
        EXPECT_TRUE(container->history().selection().isEmpty());
        EXPECT_EQ(container->pendingSidebarItem(), std::nullopt);
    }
}

TEST_F(MainWindowSceneTest, SessionTilesShowTheirTextsWholeFromTheMinimumToTheDefaultSize)
{
    const PostureSession session = test::recordedSession();
    ASSERT_TRUE(container->historyStore().recordSession(session).has_value());
    container->history().reload();
    MainWindow* window = mainWindow();
    ASSERT_TRUE(window);
    window->pushSession(session.id);
    auto* splitter = window->findChild<QSplitter*>();
    ASSERT_TRUE(splitter);

    const struct {
        const char* name;
        QSize size;
        int sidebar;
    } rows[] = {
        {"default", MainWindow::defaultWindowSize, MainWindow::sidebarIdealWidth},
        {"minimum", MainWindow::minimumWindowSize, MainWindow::sidebarIdealWidth},
        {"minimum with the widest sidebar", MainWindow::minimumWindowSize, MainWindow::sidebarMaximumWidth},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        window->resize(row.size);
        splitter->setSizes({row.sidebar, row.size.width() - row.sidebar});
        // The new sizes have to reach the tiles before their widths are read below.
        QCoreApplication::processEvents();
        auto* screen = qobject_cast<SessionDetailScreen*>(window->sessionDetail().screen());
        ASSERT_TRUE(screen && screen->detail());
        for (const StatCard* tile : screen->detail()->grid().tiles()) {
            const StatCardContent& content = tile->content();
            SCOPED_TRACE(content.title.toStdString());
            // The layout is worked out again for the tile's actual width. A text that had to be
            // shortened to fit would differ from the content, so equality means that it is shown
            // whole.
            const StatCardLayout layout = statCardLayout(content, tile->width());
            EXPECT_EQ(layout.titleText.text, content.title);
            EXPECT_EQ(layout.valueText.text, content.value);
            EXPECT_EQ(layout.captionText, content.caption);
        }
    }
}

TEST_F(MainWindowSceneTest, AReopenedWindowStartsAtTodayWithNothingPushed)
{
    MainWindow* window = mainWindow();
    window->setSidebarSelection(SidebarItem::insights);
    window->pushSession(storedSession(30).id);
    closeWindow(window);

    // The container outlives the closed window, so this also shows that neither the section nor
    // the pushed session is carried over through it.
    container->windows().open(WindowID::main);
    ASSERT_TRUE(mainWindow());
    EXPECT_EQ(mainWindow()->selection(), SidebarItem::today);
    EXPECT_TRUE(mainWindow()->sessionPath().isEmpty());
}

TEST_F(MainWindowSceneTest, TodayHoldsTheDailyGoalsCardOfTheProgressModel)
{
    auto* card = mainWindow()->section(SidebarItem::today).findChild<DailyGoalsCard*>();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->pills().at(0)->content().isDone);

    // Ten minutes that ended half an hour ago close today's check-in.
    storedSession(30);
    // The card hears of the new session through a queued call, which Qt delivers as a MetaCall
    // event. Until that is sent the first pill still shows its old state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_TRUE(card->pills().at(0)->content().isDone);
}

TEST_F(MainWindowSceneTest, TheBannerShowsAFailedSaveUntilASaveSucceeds)
{
    StorageBanner& banner = mainWindow()->banner();
    EXPECT_EQ(banner.text(), std::nullopt);
    EXPECT_FALSE(banner.isVisible());

    refuseSaves();
    // The trigger refuses any insert, so an empty session will do. The banner is checked straight
    // after, with no events sent in between.
    EXPECT_FALSE(container->historyStore().recordSession(PostureSession{}).has_value());
    EXPECT_EQ(banner.text(), storeWarning({.historySaveFailed = true}));
    EXPECT_TRUE(banner.isVisible());

    acceptSaves();
    // storedSession() itself expects the save to succeed, and that success is what takes the
    // warning away.
    storedSession(30);
    EXPECT_EQ(banner.text(), std::nullopt);
    EXPECT_FALSE(banner.isVisible());
}

TEST_F(MainWindowSceneTest, OnATemporaryStoreTheBannerKeepsItsTextThroughAFailedSave)
{
    // Being temporary is given when the container is built, so this test needs its own container
    // and scenes beside those of the fixture.
    const auto temporary = build({.isTemporary = true});
    AppScenes temporaryScenes(*temporary, {});
    temporaryScenes.host().open(WindowID::main);
    auto* window = qobject_cast<MainWindow*>(temporaryScenes.host().window(WindowID::main));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->banner().text(), storeWarning({.historyIsTemporary = true}));

    // The trigger is set through the fixture's store, and the temporary container's save fails on
    // it too.
    refuseSaves();
    EXPECT_FALSE(temporary->historyStore().recordSession(PostureSession{}).has_value());
    // Confirms that the failure was recorded. Otherwise an unchanged banner could just mean that
    // there was nothing to report. With both conditions true, the temporary store's text wins.
    ASSERT_TRUE(temporary->historyStore().lastSaveFailed());
    EXPECT_EQ(window->banner().text(), storeWarning({.historyIsTemporary = true}));
}

TEST_F(MainWindowSceneTest, TheHistoryListsTheDaysAndAClickOnASessionPushesIt)
{
    const PostureSession newer = storedSession(30);
    const PostureSession older = storedSession(90);
    MainWindow* window = mainWindow();
    clickSidebarRow(*window, SidebarItem::history);
    auto* history = qobject_cast<HistoryView*>(window->section(SidebarItem::history).screen());
    ASSERT_TRUE(history);
    EXPECT_EQ(window->navigationTitle(), QStringLiteral("History"));
    HistoryDayList& list = history->dayList();
    // One day's header, then its two sessions, newest first.
    ASSERT_EQ(list.model()->rowCount(), 3);
    EXPECT_EQ(list.model()->index(1, 0).data(HistoryDayListModel::sessionIdRole).toUuid(), newer.id);

    // Row 0 is the header and row 1 the newer session, so row 2 is the older one. Clicking it
    // shows that the pushed id comes from the clicked row and not from the top of the list.
    const QRect line = list.visualRect(list.model()->index(2, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_EQ(window->sessionPath(), QList<QUuid>{older.id});
    window->backAction()->trigger();
    EXPECT_TRUE(window->sessionPath().isEmpty());
    // Going back leaves the session but not the section it was opened from.
    EXPECT_EQ(window->selection(), SidebarItem::history);
}

TEST_F(MainWindowSceneTest, TheCalendarModeOutlivesTheProcessAndATimelineBarPushesItsSession)
{
    const PostureSession session = storedSession(30);
    container->history().setViewMode(HistoryViewMode::calendar);

    // The next run, over the same settings and store.
    const auto next = build();
    AppScenes nextScenes(*next, {});
    nextScenes.appear();
    auto* window = qobject_cast<MainWindow*>(nextScenes.host().window(WindowID::main));
    ASSERT_TRUE(window);
    clickSidebarRow(*window, SidebarItem::history);
    auto* history = qobject_cast<HistoryView*>(window->section(SidebarItem::history).screen());
    ASSERT_TRUE(history);
    ASSERT_TRUE(history->showsCalendar());

    HistoryCalendarView& calendar = history->calendar();
    // The day comes from the store's own calendar, so that it names the same day as the cell even
    // where time zones would put midnight elsewhere.
    const Date day = next->historyStore().calendar().startOfDay(session.startDate).value();
    QTest::mouseClick(calendar.cell(day), Qt::LeftButton);
    ASSERT_TRUE(calendar.dayPanel().isShown());
    // The bars get their places in a posted layout, and a click at a bar's centre needs that
    // geometry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const std::vector<DayTimelineBar*> bars = calendar.dayPanel().timeline().bars();
    ASSERT_EQ(bars.size(), 1u);
    QTest::mouseClick(bars.front(), Qt::LeftButton, {}, bars.front()->rect().center());
    EXPECT_EQ(window->sessionPath(), QList<QUuid>{session.id});
}

TEST_F(MainWindowSceneTest, APushedSessionShowsItsDetailAndHeadingUntilItIsGone)
{
    const PostureSession session = storedSession(30);
    MainWindow* window = mainWindow();
    window->pushSession(session.id);
    auto* detail = qobject_cast<SessionDetailScreen*>(window->sessionDetail().screen());
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->showsPlaceholder());
    EXPECT_EQ(window->navigationTitle(), container->history().sessionTitle(session));
    // 600 seconds give 10m, and 600 good seconds out of 600 give 100%.
    EXPECT_EQ(window->navigationSubtitle(), QStringLiteral("10m \u00B7 100% good posture"));

    container->history().deleteAll();
    // The path still holds the deleted session's id, and the same detail widget stays in place: it
    // turns to its placeholder, and the heading follows with a general title and no subtitle.
    // Leaving is still up to a pop, which brings back the heading of the section beneath.
    EXPECT_TRUE(detail->showsPlaceholder());
    EXPECT_EQ(window->navigationTitle(), QStringLiteral("Session"));
    EXPECT_TRUE(window->navigationSubtitle().isEmpty());

    window->popSession();
    EXPECT_EQ(window->navigationTitle(), QStringLiteral("Today"));
    EXPECT_TRUE(window->navigationSubtitle().isEmpty());
}

} // namespace
} // namespace stelvane
