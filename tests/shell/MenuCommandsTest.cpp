/*
 * Exercises the menu actions from the bare MenuCommands object up to the windows they open in a
 * built app. The first tests attach one to a session manager, or give it recording callbacks, and
 * compare texts, shortcuts and calls. The later ones build a container, put AppScenes on top of it
 * and look windows up through scenes.host(), so an action is followed through to the screen it
 * shows. Windows that close themselves go away by deferred deletion, so those tests flush that
 * queue before asking the host again.
 */
#include "app/shell/MenuCommands.h"

#include "app/screens/history/HistoryDayList.h"
#include "app/screens/history/HistoryView.h"
#include "app/screens/monitoring/OnboardingView.h"
#include "app/screens/monitoring/SessionSummaryView.h"
#include "app/settings/SettingsView.h"
#include "app/shell/AppScenes.h"
#include "app/shell/MainWindow.h"
#include "app/shell/PlatformApp.h"
#include "app/storage/HistoryStore.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/SettingsToolbarButton.h"
#include "app/ui_kit/ToggleSwitch.h"
#include "tests/engine/SessionFixture.h"
#include "tests/shell/ContainerFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// One menu row reduced to its two visible texts, so that an expected menu can be written as a
// plain list and compared without naming QAction objects.
struct Entry {
    QString text;
    QString shortcut; // native text; empty for none
};

// The entries of a menu as shown: separators as "-".
QList<Entry> entriesOf(const QMenu& menu)
{
    QList<Entry> entries;
    for (const QAction* action : menu.actions()) {
        // A separator's own text and shortcut are ignored, so it equals the row written as "-". An
        // action without a shortcut gives an empty string, which matches an expected {} because Qt
        // treats null and empty strings as equal.
        entries.append(action->isSeparator()
                ? Entry{QStringLiteral("-"), {}}
                : Entry{action->text(), action->shortcut().toString(QKeySequence::NativeText)});
    }
    return entries;
}

// Compares row by row, text and shortcut apart, and reports the index of a mismatch.
void expectEntries(const QMenu& menu, const QList<Entry>& expected)
{
    SCOPED_TRACE(menu.title().toStdString());
    const QList<Entry> entries = entriesOf(menu);
    // Fatal because the loop indexes expected by positions in entries. It returns from this helper
    // only, so the calling test still goes on to its next menu.
    ASSERT_EQ(entries.size(), expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].text, expected[i].text) << i;
        EXPECT_EQ(entries[i].shortcut, expected[i].shortcut) << i;
    }
}

class MenuCommandsTest : public test::SessionFixture {
protected:
    // Made with no openers, which is enough for session commands and menu contents; tests that
    // follow other commands wire their own. As a member of the derived class it is destroyed
    // before the base's manager that followSession() was given.
    MenuCommands commands{{}};
};

TEST_F(MenuCommandsTest, CtrlRStopsAndSavesARunningSessionAndStartsAgain)
{
    commands.followSession(*manager);
    KitEnvironment kit;
    MainWindow window(commands, kit, false);
    window.show();
    // Qt matches shortcuts only while the application has an active window, so without this wait
    // the key press could reach no action.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    manager->startMonitoring();
    ASSERT_TRUE(manager->isMonitoring());
    hold(0.0, 90);

    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(manager->isMonitoring());
    EXPECT_EQ(savedRows(), 1);
    EXPECT_EQ(storedSessions().size(), 1U);

    // The same key and the same action: which way it goes depends on whether the manager is
    // monitoring at that moment.
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(manager->isMonitoring());
}

TEST_F(MenuCommandsTest, TheToggleTitleFollowsMonitoringAndARefusedStartChangesNothing)
{
    commands.followSession(*manager);
    // One action is held throughout, so the texts below show that it is retitled in place and not
    // replaced.
    QAction& toggle = *commands.toggleMonitoring();
    EXPECT_EQ(toggle.text(), QStringLiteral("Start Monitoring"));

    toggle.trigger();
    EXPECT_EQ(toggle.text(), QStringLiteral("Stop Monitoring"));
    // Stopped elsewhere (the panel, the lifecycle): the menu follows.
    manager->stopMonitoring();
    EXPECT_EQ(toggle.text(), QStringLiteral("Start Monitoring"));

    // Without a calibration the engine refuses and the menu stays as it was.
    configure([](AppSettings& s) { s.baselinePitch.reset(); });
    toggle.trigger();
    EXPECT_FALSE(manager->isMonitoring());
    EXPECT_EQ(toggle.text(), QStringLiteral("Start Monitoring"));
    // One true from the trigger and one false from stopMonitoring(). The refused start adds
    // neither, which tells it apart from a start that was undone at once; the text alone could
    // not.
    EXPECT_EQ(monitoringChanges, (std::vector<bool>{true, false}));
}

TEST_F(MenuCommandsTest, MenusHoldTheCommandsWithTheDesktopsShortcutTexts)
{
    QMenuBar bar;
    commands.populateMenuBar(bar);
    // The menus are found by object name, not by title or position, so populateMenuBar() has to
    // keep these names.
    const auto* file = bar.findChild<QMenu*>(QStringLiteral("fileMenu"));
    const auto* window = bar.findChild<QMenu*>(QStringLiteral("windowMenu"));
    const auto* help = bar.findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_TRUE(file && window && help);

    // The same rows serve the menu bar and the tray menu, so both are held to identical texts and
    // shortcuts and differ only in order and separators.
    const Entry toggle{QStringLiteral("Start Monitoring"), QStringLiteral("Ctrl+R")};
    const Entry calibrate{QStringLiteral("Calibrate\u2026"), QStringLiteral("Ctrl+Shift+C")};
    const Entry dashboard{QStringLiteral("Stelvane Dashboard"), QStringLiteral("Ctrl+0")};
    const Entry settingsEntry{QStringLiteral("Settings\u2026"), QStringLiteral("Ctrl+,")};
    const Entry quit{QStringLiteral("Quit"), QStringLiteral("Ctrl+Q")};
    const Entry helpPage{QStringLiteral("Stelvane Help"), {}};
    const Entry welcome{QStringLiteral("Show Welcome\u2026"), {}};
    const Entry separator{QStringLiteral("-"), {}};
    expectEntries(*file, {toggle, separator, calibrate, separator, settingsEntry, separator, quit});
    expectEntries(*window, {dashboard});
    expectEntries(*help, {helpPage, welcome});

    QMenu tray;
    commands.populateTrayMenu(tray);
    expectEntries(
        tray, {toggle, separator, dashboard, calibrate, settingsEntry, separator, helpPage, welcome, separator, quit});
    // One action per command wherever it shows, each key bound once for the whole app.
    EXPECT_EQ(tray.actions().constFirst(), file->actions().constFirst());
    // The application context lets a key work from whichever window is active. Qt's default, the
    // window context, would tie it to the windows the action was added to.
    for (const QAction* action : commands.shortcutActions()) {
        EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut) << action->text().toStdString();
    }
}

TEST_F(MenuCommandsTest, WindowCommandsGoThroughTheOpener)
{
    QList<WindowID> opened;
    int settingsOpened = 0;
    int quits = 0;
    // The callbacks write into the locals above, which are declared first so that they outlive
    // this object. openUrl is left out on purpose of the Help check below.
    MenuCommands wired({
        .openWindow = [&](WindowID id) { opened.append(id); },
        .openSettings = [&] { ++settingsOpened; },
        .quit = [&] { ++quits; },
    });
    wired.calibrate()->trigger();
    wired.dashboard()->trigger();
    wired.showWelcome()->trigger();
    wired.settings()->trigger();
    wired.quit()->trigger();
    // No opener for addresses: Help does nothing rather than fail.
    wired.help()->trigger();
    // The order is that of the triggers. Settings and Quit have callbacks of their own, so five
    // triggers give three window ids here.
    EXPECT_EQ(opened, (QList<WindowID>{WindowID::calibration, WindowID::main, WindowID::onboarding}));
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(quits, 1);
}

TEST(MenuCommandsHelpTest, HelpOpensThePageOnTheWebHostAndIsGreyedOutWithoutOne)
{
    // An empty page marks the rows where Help must be greyed out, so one column drives the
    // address, the enabled state and the opened list. Port 443 is the https default and does not
    // appear in the expected address.
    const struct {
        const char* name;
        UpdateEndpoint webHost;
        std::optional<QUrl> page;
    } rows[] = {
        {"a host", {QStringLiteral("updates.stelvane.test"), 443},
            QUrl(QStringLiteral("https://updates.stelvane.test/products/stelvane/help/"))},
        {"no host", {}, std::nullopt},
        {"a host that forms no address", {QStringLiteral("bad host"), 443}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QList<QUrl> opened;
        MenuCommands commands({.openUrl = [&](const QUrl& url) { opened.append(url); }}, row.webHost);
        EXPECT_EQ(MenuCommands::helpUrl(row.webHost), row.page);
        EXPECT_EQ(commands.help()->isEnabled(), row.page.has_value());
        // QAction ignores trigger() after setEnabled(false), so the same call fits the rows with a
        // page and those without.
        commands.help()->trigger();
        EXPECT_EQ(opened, row.page ? QList<QUrl>{*row.page} : QList<QUrl>{});
    }
}

class AppCommandsTest : public test::ContainerFixture { };

TEST_F(AppCommandsTest, HelpHandsTheHttpsOpenerThePageOnTheContainersWebHost)
{
    // Set before the container and its scenes are built, so the Help action has its address from
    // the start.
    updates.endpoint = {QStringLiteral("updates.stelvane.test"), 443};
    const auto container = build();
    // Declared after the container it refers to, and therefore destroyed before it.
    AppScenes scenes(*container, {});
    scenes.commands().help()->trigger();
    EXPECT_EQ(platform.openedUrls,
        QList<QUrl>{QUrl(QStringLiteral("https://updates.stelvane.test/products/stelvane/help/"))});

    // Quit only raises a counter on the app object here, so the test process goes on.
    scenes.commands().quit()->trigger();
    EXPECT_EQ(app.quits, 1);
}

TEST_F(AppCommandsTest, WithoutAWebHostHelpIsGreyedOutAndOpensNothing)
{
    // An endpoint without a host, as in the table test above, but now carried through the
    // container to the action and the platform's opener.
    updates.endpoint = {};
    const auto container = build();
    AppScenes scenes(*container, {});
    EXPECT_FALSE(scenes.commands().help()->isEnabled());
    scenes.commands().help()->trigger();
    EXPECT_TRUE(platform.openedUrls.isEmpty());
}

TEST_F(AppCommandsTest, TheContainerHoldsTheMotionPrimedForTheWelcomeWindow)
{
    const auto container = build();
    container->primeMotion();
    EXPECT_TRUE(container->motion().isRunning());
    // Time moves only by these calls: the motion still runs at 2.9 s and has stopped once the
    // total reaches 3.0 s, so the hold lasts longer than 2.9 s and no longer than 3.0 s.
    scheduler.advanceSeconds(2.9);
    EXPECT_TRUE(container->motion().isRunning());
    scheduler.advanceSeconds(0.1);
    EXPECT_FALSE(container->motion().isRunning());
}

TEST_F(AppCommandsTest, TheSummaryWindowLeadsToTheSessionInHistory)
{
    const auto container = build();
    AppScenes scenes(*container, {});
    app.policy = ActivationPolicy::accessory;
    scenes.appear();
    // The session ends at start and began 600 s earlier, and all 600 s count as good posture, so
    // its length and its posture time agree.
    PostureSession session{.startDate = Date{start.secondsSinceReference - 600}, .endDate = start};
    session.goodPostureDuration = 600;
    ASSERT_TRUE(container->historyStore().recordSession(session).has_value());
    // Must come before the window is opened: open() takes no session, and the summary finds the
    // one to show through this id.
    container->setLastFinishedSessionID(session.id);

    container->windows().open(WindowID::summary);
    QWidget* summary = scenes.host().window(WindowID::summary);
    ASSERT_TRUE(summary);
    // The window opens at the summary's ideal size as far as the screen's free area allows,
    // never below its minimum.
    const auto* view = summary->findChild<SessionSummaryView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->stats().session().id, session.id);
    EXPECT_EQ(summary->minimumSizeHint(), SessionSummaryView::minimumSize);
    // expandedTo() takes the larger value of each dimension, so equality means neither width nor
    // height is below the minimum. boundedTo() below checks the upper limit in the same way. A
    // fixed size would depend on the screen the test runs on.
    EXPECT_EQ(summary->size().expandedTo(SessionSummaryView::minimumSize), summary->size());
    EXPECT_EQ(summary->size().boundedTo(SessionSummaryView::idealSize), summary->size());
    summary->findChild<QPushButton*>(QStringLiteral("viewInHistory"))->click();
    // No event loop runs here, and deferred deletions are carried out only when asked for by type.
    // The host can then report the summary as gone, and the pointers summary and view must not be
    // used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(scenes.host().window(WindowID::summary), nullptr);
    auto* main = qobject_cast<MainWindow*>(scenes.host().window(WindowID::main));
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->selection(), SidebarItem::history);
    EXPECT_EQ(main->sessionPath(), QList<QUuid>{session.id});
    // The History screen lists the session under its day.
    const auto* history = qobject_cast<HistoryView*>(main->section(SidebarItem::history).screen());
    ASSERT_TRUE(history);
    EXPECT_FALSE(history->showsEmptyState());
    // Two rows: the heading of the day and the one session under it.
    EXPECT_EQ(history->dayList().model()->rowCount(), 2);
}

TEST_F(AppCommandsTest, OpeningSettingsRereadsTheLoginItem)
{
    const auto container = build();
    AppScenes scenes(*container, {});
    // Building the scenes may already have read the status, so only a rise above this count shows
    // that opening the settings reads it again.
    const int reads = platform.loginRegistry.statusReads;
    scenes.commands().settings()->trigger();
    EXPECT_GT(platform.loginRegistry.statusReads, reads);
    EXPECT_TRUE(scenes.host().settingsWindow()->isVisible());
}

TEST_F(AppCommandsTest, TheSettingsWindowHoldsTheSettingsAtAFixedSize)
{
    // Starts without a tray host so that the checkbox is first seen disabled; the later change
    // then has to reach a settings window that is already open.
    app.trayHost = false;
    const auto container = build();
    AppScenes scenes(*container, {});
    scenes.appear();
    // The main window's toolbar button (on the Trends section) opens it, as the menu command does.
    auto* main = qobject_cast<MainWindow*>(scenes.host().window(WindowID::main));
    ASSERT_TRUE(main);
    main->setSidebarSelection(SidebarItem::trends);
    auto* items = main->findChild<QWidget*>(QStringLiteral("trendsToolbarItems"));
    ASSERT_TRUE(items);
    // Searched under the Trends items and not in the whole window, so that a button of another
    // section cannot be taken for this one.
    auto* button = items->findChild<SettingsToolbarButton*>();
    ASSERT_TRUE(button);
    button->click();
    auto* window = qobject_cast<SceneWindow*>(scenes.host().settingsWindow());
    ASSERT_TRUE(window);
    auto* view = qobject_cast<SettingsView*>(window->slot().screen());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->selection(), SettingsView::Pane::general);
    EXPECT_EQ(window->size(), SettingsView::contentSize);
    // Equal minimum and maximum sizes are how Qt pins a window, so the user cannot resize it.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    // Menu-bar-only mode follows the tray host.
    auto* menuBarOnly = view->findChild<QCheckBox*>(QStringLiteral("menuBarOnly"));
    ASSERT_TRUE(menuBarOnly);
    EXPECT_FALSE(menuBarOnly->isEnabled());
    app.changeTrayHost(true);
    EXPECT_TRUE(menuBarOnly->isEnabled());

    // "Calibrate…" opens the calibration window and brings the app forward.
    const int activations = app.activations;
    view->findChild<QPushButton*>(QStringLiteral("calibrate"))->click();
    ASSERT_TRUE(scenes.host().window(WindowID::calibration));
    EXPECT_TRUE(scenes.host().window(WindowID::calibration)->isVisible());
    EXPECT_GT(app.activations, activations);
}

TEST_F(AppCommandsTest, TheWelcomeWindowFollowsTheTrayHostAndEndsInCalibration)
{
    app.trayHost = false;
    const auto container = build();
    AppScenes scenes(*container, {});
    scenes.appear();
    scenes.commands().showWelcome()->trigger();
    QWidget* welcome = scenes.host().window(WindowID::onboarding);
    ASSERT_TRUE(welcome);
    auto* view = welcome->findChild<OnboardingView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(welcome->size(), OnboardingView::fixedSize);

    auto* menuBarOnly = view->findChild<ToggleSwitch*>(QStringLiteral("menuBarOnly"));
    ASSERT_TRUE(menuBarOnly);
    EXPECT_FALSE(menuBarOnly->isEnabled());
    app.changeTrayHost(true);
    EXPECT_TRUE(menuBarOnly->isEnabled());

    view->goForward();
    EXPECT_TRUE(container->motion().isRunning()) << "the headset step primes motion through the container";
    // Walks to the last step by its name and not by a fixed number of calls, so the steps in
    // between may change without breaking the test.
    while (view->step() != OnboardingStep::ready) {
        view->goForward();
    }
    // Going forward from the last step ends the welcome: the checks below expect its window
    // closed, calibration open and the completion stored.
    view->goForward();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(scenes.host().window(WindowID::onboarding), nullptr);
    ASSERT_TRUE(scenes.host().window(WindowID::calibration));
    EXPECT_TRUE(scenes.host().window(WindowID::calibration)->isVisible());
    // Loaded afresh from the defaults, so the flag is known to be written and not only set in
    // memory.
    const std::optional<AppSettings> saved = SettingsStore::load(defaults);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->hasCompletedOnboarding);
}

} // namespace
} // namespace stelvane
