/*
 * Drives the tray icon, the tray's panel and the main window over a running container and checks
 * that they agree about one posture session. A session is started by a direct call or by a click
 * or key on the panel, head positions are then held for a stretch of time, and the results are
 * read back from tooltips, labels, the score ring and the history store. The live score and the
 * stored score are separate paths here: the Today screen's ring follows the running session, while
 * the panel's today cell changes once the session has been stopped and saved.
 */
#include "app/engine/MacSessionManager.h"
#include "app/engine/SnoozeController.h"
#include "app/model/Stretch.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "app/screens/monitoring/DashboardParts.h"
#include "app/screens/monitoring/DashboardView.h"
#include "app/screens/monitoring/LiveSessionStrip.h"
#include "app/screens/monitoring/MenuBarBreakCard.h"
#include "app/screens/monitoring/MenuBarPanelView.h"
#include "app/screens/monitoring/PanelStatCell.h"
#include "app/screens/monitoring/RecentSessionRow.h"
#include "app/shell/AppScenes.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TrayIcon.h"
#include "app/storage/HistoryStore.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/GuidedStretchView.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/ScoreRing.h"
#include "app/ui_kit/TextButton.h"
#include "tests/shell/ContainerFixture.h"

#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// The scenes over a started, calibrated container with a tray host; the clock reads Wednesday
// 8 March 2023, 21:26 in Berlin.
class StatusScenesTest : public test::ContainerFixture {
protected:
    // Calibration comes before the start, so the container starts up with the calibrated settings
    // already in place. The scenes appear last, over a container that is running.
    void SetUp() override
    {
        calibrate(*container);
        container->start();
        scenes.appear();
        test::settle();
    }

    // Gives null when there is no main window, or when the window or the screen is of another
    // type, since qobject_cast passes null through. Callers assert on the result before they use
    // it.
    DashboardView* today()
    {
        auto* window = qobject_cast<MainWindow*>(scenes.host().window(WindowID::main));
        return window ? qobject_cast<DashboardView*>(window->section(SidebarItem::today).screen()) : nullptr;
    }

    // The order of these two members matters: the scenes are built from the container, and members
    // are destroyed in reverse, so the scenes go first while the container they refer to still
    // lives.
    std::unique_ptr<AppContainer> container = build();
    AppScenes scenes{*container, {}};
};

TEST_F(StatusScenesTest, TheTrayTooltipTheTodayScreenAndTheInterimPanelFollowTheSession)
{
    TrayIcon* tray = scenes.host().tray();
    ASSERT_TRUE(tray);
    DashboardView* view = today();
    ASSERT_TRUE(view);
    EXPECT_EQ(tray->icon().toolTip(), QStringLiteral("Stelvane \u2014 not monitoring"));
    EXPECT_EQ(view->readinessHint().text(), QStringLiteral("Connect your headset to start a session."));
    EXPECT_EQ(view->scoreRing().score(), std::nullopt);

    container->session().startMonitoring();
    // Ten seconds are enough to name the posture but not to score it, so the ring stays empty. The
    // next hold brings the session to 10 + 15 = 25 seconds, and the score appears.
    holdLevel(10);
    EXPECT_EQ(tray->icon().toolTip(), QStringLiteral("Stelvane \u2014 Good posture"));
    EXPECT_TRUE(view->liveStrip().isVisibleTo(view));
    EXPECT_EQ(view->scoreRing().score(), std::nullopt);
    holdLevel(15);
    EXPECT_EQ(view->scoreRing().score(), 100);

    tray->togglePanel();
    ASSERT_TRUE(tray->panel());
    auto* panel = tray->panel()->findChild<MenuBarPanelView*>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->titleLabel().text(), QStringLiteral("Good posture"));
    EXPECT_EQ(panel->statusMessage().text(), QStringLiteral("Head is nicely balanced."));
    // The ring already reads 100 at this point, but nothing has been stored yet, so the panel's
    // cell for the day still shows a dash. It turns to 100% after the stop below.
    EXPECT_EQ(panel->cell(PanelCell::today).content().value, QStringLiteral("\u2014"));

    container->session().stopMonitoring();
    test::settle();
    EXPECT_EQ(tray->icon().toolTip(), QStringLiteral("Stelvane \u2014 not monitoring"));
    // The session was started directly and this test never reports a headset as connected, so once
    // it ends the panel asks for one, while the tooltip only says that nothing is monitored.
    EXPECT_EQ(panel->titleLabel().text(), QStringLiteral("Headset not connected"));
    EXPECT_EQ(panel->statusMessage().text(), QStringLiteral("Connect your headset and put it on to begin."));
    EXPECT_EQ(panel->cell(PanelCell::today).content().value, QStringLiteral("100%"));
    EXPECT_FALSE(view->liveStrip().isVisibleTo(view));
    // The spoken name puts the row together from the session: 21:26 on the 12-hour clock, with a
    // narrow no-break space before PM, and the two holds of 10 and 15 seconds as 25s.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view->recentRows()[0])->text(QAccessible::Name),
        QStringLiteral("Wed 9:26\u202FPM, 25s, score 100 percent, 0 nudges"));

    // The row opens the session's detail on the window's navigation.
    auto* window = qobject_cast<MainWindow*>(scenes.host().window(WindowID::main));
    ASSERT_TRUE(window);
    QTest::keyClick(view->recentRows()[0], Qt::Key_Return);
    EXPECT_EQ(window->sessionPath(), QList<QUuid>{view->recentRows()[0]->session().id});
}

TEST_F(StatusScenesTest, AHeadDownAWhileIsSpokenInTheTooltip)
{
    TrayIcon* tray = scenes.host().tray();
    ASSERT_TRUE(tray);
    container->session().startMonitoring();
    holdLevel(5);
    // The predicate names the state this hold is meant to reach. The assertion after it makes sure
    // it was reached, since the tooltip and symbol checks would mean nothing otherwise.
    holdDown(0.5, 120.0, [&] { return container->session().postureState() == PostureState::bad; });
    ASSERT_EQ(container->session().postureState(), PostureState::bad);
    EXPECT_EQ(tray->icon().toolTip(), QStringLiteral("Stelvane \u2014 Looking down a while"));
    EXPECT_EQ(container->menuBar().statusSymbol(), QStringLiteral("figure.seated.side"));
    // The readout follows the smoothed pitch, a little behind the head.
    EXPECT_NE(container->menuBar().tiltText(), std::nullopt);
}

TEST_F(StatusScenesTest, ThePanelStartsAndStopsByClickAndKeyAndItsQuitSavesTheRunningSession)
{
    TrayIcon* tray = scenes.host().tray();
    ASSERT_TRUE(tray);
    container->session().setHeadphonesConnected(true);
    tray->togglePanel();
    ASSERT_TRUE(tray->panel());
    auto* panel = tray->panel()->findChild<MenuBarPanelView*>();
    ASSERT_TRUE(panel);
    // Qt matches shortcuts against the active window, so the Ctrl+R presses below could go unheard
    // if the panel were not active yet.
    ASSERT_TRUE(QTest::qWaitForWindowActive(tray->panel()));
    test::settle();

    QTest::mouseClick(&panel->monitoringButton(), Qt::LeftButton);
    ASSERT_TRUE(container->session().isMonitoring());
    // The shell's own Ctrl+R, while the panel has the focus.
    QTest::keyClick(panel, Qt::Key_R, Qt::ControlModifier);
    // The same key toggles: this press ends the session the click began, and the next one starts a
    // second session, which is the one that gets stored.
    EXPECT_FALSE(container->session().isMonitoring());
    QTest::keyClick(panel, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(container->session().isMonitoring());
    holdLevel(70);
    EXPECT_EQ(panel->cell(PanelCell::session).content().value, QStringLiteral("1:10"));

    QTest::mouseClick(&panel->quitButton(), Qt::LeftButton);
    // The button only asks the application to quit, which the fixture's application counts. The
    // session is saved by the shutdown that follows, so the test has to call it itself.
    EXPECT_EQ(app.quits, 1);
    // What the delegate runs once the event loop has returned.
    container->shutdown();
    const auto stored = container->historyStore().allSessions();
    ASSERT_TRUE(stored.has_value());
    // The instant session between the clicks held no time and was not kept.
    ASSERT_EQ(stored->size(), 1);
    EXPECT_NEAR(stored->constFirst().totalDuration(), 70, 1);
}

// A whole session from the tray's panel over the running container: start, a break offered
// after the interval with its stretch, snooze and resume, stop; the stored session counts the
// break.
TEST_F(StatusScenesTest, AWholeSessionRunsFromThePanelThroughABreakAndASnooze)
{
    TrayIcon* tray = scenes.host().tray();
    ASSERT_TRUE(tray);
    // Calibrates a second time to shorten the break interval to 15 minutes, before monitoring
    // starts.
    calibrate(*container, [](AppSettings& settings) { settings.breakIntervalMinutes = 15; });
    container->session().setHeadphonesConnected(true);
    tray->togglePanel();
    ASSERT_TRUE(tray->panel());
    auto* panel = tray->panel()->findChild<MenuBarPanelView*>();
    ASSERT_TRUE(panel);
    test::settle();

    QTest::mouseClick(&panel->monitoringButton(), Qt::LeftButton);
    ASSERT_TRUE(container->session().isMonitoring());
    // Sixteen minutes are 960 seconds, one minute more than the 900 of the interval, which leaves
    // room for the break to fall due.
    holdDown(0.0, 16 * 60, [this] { return container->session().breakDue(); });
    ASSERT_TRUE(container->session().breakDue());
    test::settle();
    ASSERT_TRUE(panel->breakCard().isVisibleTo(panel));
    TextButton* startBreak = panel->breakCard().button(BreakCardAction::start);
    ASSERT_TRUE(startBreak);
    QTest::mouseClick(startBreak, Qt::LeftButton);
    test::settle();
    ASSERT_TRUE(container->session().isOnBreak());
    ASSERT_TRUE(panel->breakCard().stretchView());
    // The day's first break starts the catalogue.
    EXPECT_EQ(panel->breakCard().stretchView()->guide().stretch, Stretch::catalog().at(0));

    // Lets a minute of the break go by before Done is pressed, so the break that is counted has
    // lasted some time.
    scheduler.advanceSeconds(60);
    TextButton* done = panel->breakCard().button(BreakCardAction::done);
    ASSERT_TRUE(done);
    QTest::mouseClick(done, Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(container->session().isOnBreak());
    EXPECT_EQ(container->session().breaksTaken(), 1);

    // Finds a menu entry by its exact text and reports whether there was one, so a missing or
    // renamed entry fails the caller's assertion. It returns right after the trigger and touches
    // no further action, as snoozing may change what the menu holds.
    const auto trigger = [panel](const QString& title) {
        for (QAction* action : panel->snoozeMenu().actions()) {
            if (action->text() == title) {
                action->trigger();
                test::settle();
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(trigger(QStringLiteral("15 minutes")));
    EXPECT_TRUE(container->snooze().isSnoozed());
    // A snooze pauses the session as a pause by the user and does not end it; resuming clears the
    // reason, and the same session runs on to the stop below.
    EXPECT_EQ(container->session().pauseReason(), SessionPauseReason::user);
    EXPECT_EQ(panel->snoozeButton().text(), QStringLiteral("Snoozing"));
    ASSERT_TRUE(trigger(QStringLiteral("Resume now")));
    EXPECT_FALSE(container->snooze().isSnoozed());
    EXPECT_EQ(container->session().pauseReason(), std::nullopt);
    holdLevel(10);

    QTest::mouseClick(&panel->monitoringButton(), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(container->session().isMonitoring());
    const auto stored = container->historyStore().allSessions();
    ASSERT_TRUE(stored.has_value());
    // One stored session shows that neither the break nor the snooze split it in two.
    ASSERT_EQ(stored->size(), 1);
    EXPECT_EQ(stored->constFirst().breaksTaken, 1);
}

} // namespace
} // namespace stelvane
