/*
 * Tests the tray panel at two levels: the pure function menuBarPanelContent, which turns a
 * MenuBarPanelInput and a locale format into texts and flags, and the live MenuBarPanelView that
 * shows them. A PanelWorld supplies session, snooze, history, acknowledgement and a hand-driven
 * clock, so time passes when a test advances it. Session changes are mostly visible at once in the
 * world, while the widgets catch up after PanelWorld::settle, so many tests settle between acting
 * and reading the panel. The break-card tests also steer the fades, calling finish to jump to
 * their end before checking visibility or height.
 */
#include "app/screens/monitoring/DashboardParts.h"
#include "app/screens/monitoring/MenuBarBreakCard.h"
#include "app/screens/monitoring/MenuBarPanelContent.h"
#include "app/screens/monitoring/MenuBarPanelView.h"
#include "app/screens/monitoring/PanelStatCell.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/GuidedStretchView.h"
#include "app/ui_kit/PanelFade.h"
#include "app/ui_kit/PostureGauge.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/ScoreRing.h"
#include "app/ui_kit/TextButton.h"
#include "tests/screens/PanelWorld.h"

#include <QAccessible>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace stelvane {
namespace {

using test::PanelWorld;

// The dash that stands for a figure with nothing to show. A measured zero is different: nudges
// after 10 s of monitoring read "0".
const QString noValue = QStringLiteral("\u2014");

// Base fixture with one world and one panel over it. The panel is built but not shown, so a test
// can arrange the world first and then call show.
class MenuBarPanelTest : public ::testing::Test {
protected:
    // Computes the content afresh from what the panel reads now, so a test can check the state
    // without waiting for the widgets to refresh.
    MenuBarPanelContent content() const { return menuBarPanelContent(panel->input(), world.model->localeFormat()); }
    // Lists what a user would see in the menu: hidden actions are left out and a visible separator
    // becomes "--". "Resume now" and its separator therefore appear in the list just while
    // snoozed.
    QStringList menuTitles() const
    {
        QStringList titles;
        for (const QAction* action : panel->snoozeMenu().actions()) {
            if (action->isVisible()) {
                titles << (action->isSeparator() ? QStringLiteral("--") : action->text());
            }
        }
        return titles;
    }
    // Looks by exact title among all the actions, hidden ones included, and gives null when none
    // matches.
    QAction* menuAction(const QString& title) const
    {
        for (QAction* action : panel->snoozeMenu().actions()) {
            if (action->text() == title) {
                return action;
            }
        }
        return nullptr;
    }
    // Holds the head `radians` down, half a second at a time, until `done` or `limit` seconds.
    void holdUntil(double radians, double limit, const std::function<bool()>& done)
    {
        // The condition is tested before each half second, so the head stops moving at the first
        // match and no sample follows it. A limit of 120 allows at most 240 steps. Running out of
        // time is not reported, which is why callers assert the state afterwards.
        for (double held = 0; held < limit && !done(); held += 0.5) {
            world.hold(0.5, radians);
        }
    }
    // Showing alone leaves work pending, so the events are settled before a test reads geometry or
    // texts.
    void show()
    {
        panel->show();
        PanelWorld::settle();
    }

    // The order of these two members matters: the panel is built from the world, and members are
    // destroyed in reverse, so the panel goes while the world it reads still exists.
    PanelWorld world;
    std::unique_ptr<MenuBarPanelView> panel = world.makePanel();
};

// Each row arranges a fresh world, builds a panel over it and checks the content. Rows share
// nothing, so they can be added or reordered freely.
TEST(MenuBarPanelContent, FollowsTheSessionTheSnoozeAndTheHistory)
{
    // An empty arrange leaves the world as a new installation; check is called for every row and
    // must be set.
    struct Row {
        const char* name;
        std::function<void(PanelWorld&)> arrange;
        std::function<void(const MenuBarPanelContent&)> check;
    };
    const Row rows[] = {
        {"a fresh installation", {},
            [](const MenuBarPanelContent& shown) {
                EXPECT_EQ(shown.title, QStringLiteral("Not calibrated"));
                EXPECT_EQ(shown.statusMessage, QStringLiteral("Calibrate once to start monitoring."));
                EXPECT_EQ(shown.ringScore, std::nullopt);
                EXPECT_EQ(shown.ringContext, QStringLiteral("Today"));
                EXPECT_FALSE(shown.showsSessionRows);
                // With no history, streak and today show the dash and not "0 days" or "0%", so an
                // absent measurement can't be read as a bad one.
                EXPECT_EQ(shown.cell(PanelCell::streak).value, noValue);
                EXPECT_EQ(shown.cell(PanelCell::today).value, noValue);
                EXPECT_EQ(shown.cell(PanelCell::today).accessibleLabel, QStringLiteral("Today: \u2014"));
                EXPECT_EQ(shown.footnote, QStringLiteral("Nothing measured yet today."));
                EXPECT_EQ(shown.monitoringButton.title, QStringLiteral("Start Monitoring"));
                EXPECT_EQ(shown.monitoringButton.symbol, QStringLiteral("play.fill"));
                // The button offers a start but stays disabled, since nothing can be monitored
                // before a calibration.
                EXPECT_FALSE(shown.monitoringButtonEnabled);
                EXPECT_FALSE(shown.snooze.enabled);
                EXPECT_EQ(shown.snooze.title, QStringLiteral("Pause for"));
                EXPECT_EQ(shown.snooze.accessibleLabel, QStringLiteral("Pause monitoring for a chosen duration"));
                EXPECT_EQ(shown.breakCard, std::nullopt);
                EXPECT_EQ(shown.storeWarning, std::nullopt);
            }},
        // Calibrating needs motion, so a port another program holds is said first.
        {"a fresh installation with the tracker's port busy", [](PanelWorld& world) { world.holdTrackerPort(); },
            [](const MenuBarPanelContent& shown) {
                // The port message takes the place of "Not calibrated", though the world is still
                // uncalibrated too.
                EXPECT_EQ(shown.title, QStringLiteral("Tracker port in use"));
                EXPECT_EQ(shown.statusMessage,
                    QStringLiteral("Can't listen for a head tracker on 127.0.0.1:4242. Is another program using the "
                                   "port?"));
                EXPECT_FALSE(shown.monitoringButtonEnabled);
            }},
        {"ready",
            [](PanelWorld& world) {
                // Both steps are needed for an enabled button: AStartThatCannotHappenDoesNothing
                // calibrates without a headset and finds it disabled.
                world.calibrate();
                world.connectHeadset();
            },
            [](const MenuBarPanelContent& shown) {
                EXPECT_EQ(shown.title, QStringLiteral("Ready to monitor"));
                EXPECT_TRUE(shown.monitoringButtonEnabled);
                // Ready is not enough for the snooze: there is nothing to pause until monitoring
                // runs.
                EXPECT_FALSE(shown.snooze.enabled);
            }},
        {"monitoring for 10 s",
            [](PanelWorld& world) {
                world.startMonitoring();
                world.hold(10);
            },
            [](const MenuBarPanelContent& shown) {
                EXPECT_TRUE(shown.showsSessionRows);
                EXPECT_EQ(shown.cell(PanelCell::session).value, QStringLiteral("0:10"));
                // After 10 s the score is still a dash, and so is the ring, while the 25 s row
                // shows 100. A score needs more measured time than this, and the ring and the cell
                // must agree on when it appears.
                EXPECT_EQ(shown.cell(PanelCell::score).value, noValue);
                EXPECT_EQ(shown.cell(PanelCell::nudges).value, QStringLiteral("0"));
                EXPECT_EQ(shown.cell(PanelCell::nudges).accessibleLabel, QStringLiteral("Nudges: 0"));
                EXPECT_EQ(shown.cell(PanelCell::load).value, QStringLiteral("~5 kg est."));
                EXPECT_EQ(shown.cell(PanelCell::extra).value, QStringLiteral("+~0 kg"));
                EXPECT_EQ(shown.ringScore, std::nullopt);
                EXPECT_EQ(shown.ringContext, QStringLiteral("Session"));
                // The footnotes speak about the day and the streak, so they give way while a
                // session is being monitored.
                EXPECT_EQ(shown.footnote, std::nullopt);
                EXPECT_EQ(shown.monitoringButton.title, QStringLiteral("Stop Monitoring"));
                EXPECT_EQ(shown.monitoringButton.symbol, QStringLiteral("stop.fill"));
                EXPECT_TRUE(shown.monitoringButtonEnabled);
                EXPECT_TRUE(shown.snooze.enabled);
                EXPECT_FALSE(shown.snooze.showsResume);
            }},
        {"monitoring for 25 s",
            [](PanelWorld& world) {
                world.startMonitoring();
                world.hold(25);
            },
            [](const MenuBarPanelContent& shown) {
                EXPECT_EQ(shown.cell(PanelCell::score).value, QStringLiteral("100%"));
                EXPECT_EQ(shown.ringScore, 100);
            }},
        {"snoozed",
            [](PanelWorld& world) {
                world.startMonitoring();
                // Goes through the controller and not the menu, which shows that the content
                // follows the snooze state whoever started it.
                world.snooze->snooze(SnoozeController::Duration::oneHour, world.scheduler.now());
            },
            [](const MenuBarPanelContent& shown) {
                EXPECT_EQ(shown.title, QStringLiteral("Paused"));
                EXPECT_EQ(shown.snooze.title, QStringLiteral("Snoozing"));
                EXPECT_EQ(shown.snooze.symbol, QStringLiteral("pause.circle.fill"));
                EXPECT_EQ(
                    shown.snooze.accessibleLabel, QStringLiteral("Snoozing. Choose a pause duration or resume now."));
                // The snooze control stays enabled while paused, as it is the way to resume or
                // choose another duration.
                EXPECT_TRUE(shown.snooze.enabled);
                EXPECT_TRUE(shown.snooze.showsResume);
            }},
        {"a grace day beats today's summary",
            [](PanelWorld& world) {
                // The 19th is left out between two stored days, with the 20th as today. The gap is
                // bridged as a rest day, and the streak counts the two measured days, not three.
                world.store({PanelWorld::stored(PanelWorld::berlinAt(18, 9), 30, 0.8),
                    PanelWorld::stored(PanelWorld::berlinAt(20, 9), 30, 0.8)});
            },
            [](const MenuBarPanelContent& shown) {
                // Today also has a score of 80% here, so two footnotes apply; the one about the
                // rest day wins.
                EXPECT_EQ(shown.footnote, QStringLiteral("A rest day kept your streak."));
                EXPECT_EQ(shown.cell(PanelCell::streak).value, QStringLiteral("2 days"));
                EXPECT_EQ(shown.cell(PanelCell::today).value, QStringLiteral("80%"));
                EXPECT_EQ(shown.ringScore, 80);
            }},
        {"today's summary",
            [](PanelWorld& world) { world.store({PanelWorld::stored(PanelWorld::berlinAt(20, 9), 30, 0.5)}); },
            [](const MenuBarPanelContent& shown) {
                // With a single day stored there is no gap to explain, so the footnote falls
                // through to today's score.
                EXPECT_EQ(shown.footnote, QStringLiteral("Today's score so far."));
                EXPECT_EQ(shown.cell(PanelCell::streak).value, QStringLiteral("1 day"));
            }},
        {"a streak of 1 from yesterday",
            [](PanelWorld& world) { world.store({PanelWorld::stored(PanelWorld::berlinAt(19, 9), 30, 0.5)}); },
            [](const MenuBarPanelContent& shown) {
                // Nothing is stored for the 20th, yet the streak from the 19th still counts: a day
                // that isn't over doesn't break it.
                EXPECT_EQ(shown.footnote, QStringLiteral("Your streak is safe."));
                EXPECT_EQ(shown.cell(PanelCell::streak).value, QStringLiteral("1 day"));
                EXPECT_EQ(shown.cell(PanelCell::today).value, noValue);
            }},
        {"a streak of 2",
            [](PanelWorld& world) {
                world.store({PanelWorld::stored(PanelWorld::berlinAt(18, 9), 30, 0.5),
                    PanelWorld::stored(PanelWorld::berlinAt(19, 9), 30, 0.5)});
            },
            [](const MenuBarPanelContent& shown) {
                // Together with the rows above this covers the singular and the plural, "1 day"
                // and "2 days".
                EXPECT_EQ(shown.cell(PanelCell::streak).value, QStringLiteral("2 days"));
                EXPECT_EQ(shown.cell(PanelCell::streak).accessibleLabel, QStringLiteral("Streak: 2 days"));
            }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PanelWorld world;
        // Calling an empty std::function throws, so the row without an arrangement is skipped
        // here.
        if (row.arrange) {
            row.arrange(world);
        }
        // Built after the arrangement and never shown: the content has to be right from
        // construction, without a refresh.
        std::unique_ptr<MenuBarPanelView> view = world.makePanel();
        row.check(view->content());
        // The panel shows what the function gives for what it reads.
        EXPECT_EQ(view->content(), menuBarPanelContent(view->input(), world.model->localeFormat()));
    }
}

// Title and gauge take different views of the same state: while the head is coming back up, the
// wording turns hopeful but the knob keeps its warning colour.
TEST_F(MenuBarPanelTest, RecoveringKeepsTheKnobAmberUnderItsHopefulTitle)
{
    world.startMonitoring();
    world.hold(5);
    // 0.6 rad is about 34.4 degrees, well past the balanced threshold of 25. The state doesn't
    // turn bad at once, so the tilt is held until it does, for up to 120 s.
    holdUntil(0.6, 120, [&] { return world.session->postureState() == PostureState::bad; });
    ASSERT_EQ(world.session->postureState(), PostureState::bad);
    EXPECT_TRUE(content().gauge.isPoor);
    // Recovering is a passing state. Stopping at its first appearance keeps the session from
    // moving on before the panel is shown.
    holdUntil(0.0, 10, [&] { return world.session->postureState() == PostureState::recovering; });
    ASSERT_EQ(world.session->postureState(), PostureState::recovering);
    show();
    EXPECT_EQ(panel->titleLabel().text(), QStringLiteral("Lifting back up"));
    EXPECT_TRUE(panel->gauge().input().isPoor);
    // Checks the colour derived from the input as well as the flag, so the link from isPoor to
    // amber is covered too.
    EXPECT_EQ(postureGaugeLook(panel->gauge().input()).knobColor, Color::cautionOrange);
    // Unrounded degrees of the pitch the session reports.
    EXPECT_DOUBLE_EQ(panel->gauge().input().angleDegrees, world.session->currentPitchDelta() * 180.0 / M_PI);
    // The scale of the gauge is fixed at 45 degrees, wide enough for the highest threshold, 35, to
    // lie inside it.
    EXPECT_EQ(panel->gauge().input().rangeDegrees, 45);
}

// A stricter level means a smaller angle before the posture counts as poor.
TEST_F(MenuBarPanelTest, TheGaugeThresholdFollowsTheSensitivity)
{
    const std::pair<SensitivityLevel, double> rows[] = {
        {SensitivityLevel::relaxed, 35},
        {SensitivityLevel::balanced, 25},
        {SensitivityLevel::strict, 15},
    };
    show();
    for (const auto& [level, threshold] : rows) {
        SCOPED_TRACE(sensitivityTitle(level).toStdString());
        // The test asks for no refresh between the change and the reading, so the new threshold
        // must have reached the shown gauge when this call returns.
        world.setSensitivity(level);
        EXPECT_EQ(panel->gauge().input().thresholdDegrees, threshold);
    }
}

// Feeds hand-made inputs straight to the function, which allows loads that a running session might
// never produce.
TEST(MenuBarPanelContent, LoadsThatAreNotFiniteOrNotAboveNeutral)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        double current;
        double peak;
        QString load;
        QString peakText;
        QString extra;
    };
    // Figures are rounded to whole units and the extra is the load above the neutral 5.4 kg. For
    // 12.6 the load reads 13 and the extra 12.6 - 5.4 = 7.2, shown as 7. For 4.0 the difference is
    // -1.4 and is held at 0, so no negative extra appears. Infinite and NaN values give the dash.
    const Row rows[] = {
        {"infinite", infinity, infinity, noValue, noValue, noValue},
        {"not a number", nan, nan, noValue, noValue, noValue},
        {"neutral", 5.4, 5.4, QStringLiteral("~5 kg est."), QStringLiteral("~5 kg est."), QStringLiteral("+~0 kg")},
        {"below neutral", 4.0, 12.6, QStringLiteral("~4 kg est."), QStringLiteral("~13 kg est."),
            QStringLiteral("+~0 kg")},
        {"tilted", 12.6, 12.6, QStringLiteral("~13 kg est."), QStringLiteral("~13 kg est."), QStringLiteral("+~7 kg")},
    };
    // A fixed locale keeps the expected kilograms independent of the machine that runs the tests.
    const LocaleFormat british(QLocale(QStringLiteral("en_GB")));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MenuBarPanelInput input;
        // The loads count just while monitoring; without this flag every row would give dashes.
        input.session.isMonitoring = true;
        input.session.currentNeckLoadKg = row.current;
        input.session.peakNeckLoadKg = row.peak;
        const MenuBarPanelContent shown = menuBarPanelContent(input, british);
        EXPECT_EQ(shown.cell(PanelCell::load).value, row.load);
        EXPECT_EQ(shown.cell(PanelCell::peak).value, row.peakText);
        EXPECT_EQ(shown.cell(PanelCell::extra).value, row.extra);
        // Not monitoring, every figure of the session is empty.
        input.session.isMonitoring = false;
        EXPECT_EQ(menuBarPanelContent(input, british).cell(PanelCell::load).value, noValue);
    }
    // Pounds where the locale measures so.
    MenuBarPanelInput input;
    input.session.isMonitoring = true;
    input.session.currentNeckLoadKg = 5.4;
    // At the neutral load the extra is 0 in either unit, so this line checks the unit's name and
    // not the conversion.
    EXPECT_EQ(menuBarPanelContent(input, LocaleFormat(QLocale(QStringLiteral("en_US")))).cell(PanelCell::extra).value,
        QStringLiteral("+~0 lb"));
}

// The hint on the button and the shortcut itself are separate: dropping the first must leave the
// second working.
TEST_F(MenuBarPanelTest, MenuBarOnlyModeDropsTheHintAndCtrlRStillToggles)
{
    world.calibrate();
    world.connectHeadset();
    show();
    EXPECT_EQ(panel->monitoringButton().content().shortcutHint, QStringLiteral("Ctrl+R"));

    world.regularPolicy = false;
    // The policy is a plain flag set by the test, so the panel is told to read it again.
    panel->refresh();
    EXPECT_EQ(panel->monitoringButton().content().shortcutHint, std::nullopt);
    // Qt delivers a window's shortcut just when that window is active, so the key press below
    // would go nowhere without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    QTest::keyClick(panel.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(world.session->isMonitoring());
}

// Walks through all four pairings of start and stop with click and key, so neither way depends on
// the other having been used before.
TEST_F(MenuBarPanelTest, StartAndStopByClickAndByCtrlR)
{
    world.calibrate();
    world.connectHeadset();
    show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    // The panel carries the shell's command, no shortcut of its own.
    EXPECT_TRUE(panel->actions().contains(&world.toggleCommand));

    QTest::mouseClick(&panel->monitoringButton(), Qt::LeftButton);
    EXPECT_TRUE(world.session->isMonitoring());
    world.hold(3);
    EXPECT_EQ(panel->monitoringButton().content().title, QStringLiteral("Stop Monitoring"));

    // The key press goes to the focused button this time, and the command must still hear it
    // although it sits on the panel.
    panel->monitoringButton().setFocus();
    QTest::keyClick(&panel->monitoringButton(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(world.session->isMonitoring());
    // The session has already stopped, but the button's title changes with the next refresh.
    PanelWorld::settle();
    EXPECT_EQ(panel->monitoringButton().content().title, QStringLiteral("Start Monitoring"));

    QTest::keyClick(panel.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(world.session->isMonitoring());
    QTest::mouseClick(&panel->monitoringButton(), Qt::LeftButton);
    EXPECT_FALSE(world.session->isMonitoring());
}

TEST_F(MenuBarPanelTest, AStartThatCannotHappenDoesNothing)
{
    world.calibrate();
    show();
    EXPECT_FALSE(panel->monitoringButton().isEnabled());
    // Calls the slot directly, past the disabled button, so the guard inside toggleMonitoring is
    // what is tested.
    panel->toggleMonitoring();
    EXPECT_FALSE(world.session->isMonitoring());
}

// Follows one snooze through its whole life: chosen, replaced by a shorter one, resumed, and
// unavailable once monitoring stops.
TEST_F(MenuBarPanelTest, TheSnoozeMenuPausesResumesAndSnoozesAgainFromNow)
{
    world.startMonitoring();
    show();
    EXPECT_EQ(menuTitles(),
        (QStringList{QStringLiteral("15 minutes"), QStringLiteral("1 hour"), QStringLiteral("Until tomorrow")}));
    EXPECT_TRUE(panel->snoozeButton().isEnabled());
    EXPECT_EQ(panel->snoozeButton().text(), QStringLiteral("Pause for"));

    // Triggering the action runs the same command as a click, without opening the menu.
    menuAction(QStringLiteral("1 hour"))->trigger();
    PanelWorld::settle();
    // Exact equality is possible because the test clock hasn't moved since the trigger.
    EXPECT_EQ(world.snooze->snoozedUntil(), world.scheduler.now().addingSeconds(3600));
    EXPECT_EQ(world.session->pauseReason(), SessionPauseReason::user);
    EXPECT_EQ(panel->snoozeButton().text(), QStringLiteral("Snoozing"));
    EXPECT_EQ(
        panel->snoozeButton().accessibleName(), QStringLiteral("Snoozing. Choose a pause duration or resume now."));
    EXPECT_EQ(menuTitles(),
        (QStringList{QStringLiteral("15 minutes"), QStringLiteral("1 hour"), QStringLiteral("Until tomorrow"),
            QStringLiteral("--"), QStringLiteral("Resume now")}));

    // A duration chosen while snoozed starts a new snooze from now.
    world.scheduler.advanceSeconds(600);
    menuAction(QStringLiteral("15 minutes"))->trigger();
    // At 600 s the first snooze has 3000 s left. The new choice ends 900 s from now, earlier than
    // the old end, so the durations are neither added nor is the longer one kept.
    EXPECT_EQ(world.snooze->snoozedUntil(), world.scheduler.now().addingSeconds(900));

    menuAction(QStringLiteral("Resume now"))->trigger();
    PanelWorld::settle();
    EXPECT_EQ(world.snooze->snoozedUntil(), std::nullopt);
    // Resuming has to clear both the snooze's end and the session's pause; either one left behind
    // would keep the panel or the session paused.
    EXPECT_EQ(world.session->pauseReason(), std::nullopt);
    EXPECT_EQ(panel->snoozeButton().text(), QStringLiteral("Pause for"));
    EXPECT_EQ(menuTitles().size(), 3);

    world.session->stopMonitoring();
    PanelWorld::settle();
    // The control follows the session: without monitoring there is nothing left to pause.
    EXPECT_FALSE(panel->snoozeButton().isEnabled());
}

TEST_F(MenuBarPanelTest, TheFooterAndCalibrateRunTheShellsCommands)
{
    show();
    QTest::mouseClick(&panel->calibrateButton(), Qt::LeftButton);
    QTest::mouseClick(&panel->dashboardButton(), Qt::LeftButton);
    QTest::mouseClick(&panel->settingsButton(), Qt::LeftButton);
    QTest::mouseClick(&panel->quitButton(), Qt::LeftButton);
    // Compares the actions by address and in click order, so a button wired to another command, or
    // firing twice, fails here.
    EXPECT_EQ(world.triggered,
        (QList<QAction*>{
            &world.calibrateCommand, &world.dashboardCommand, &world.settingsCommand, &world.quitCommand}));
    // A screen reader gets the name with the application in it, read through Qt's accessibility
    // interface as an assistive tool would.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&panel->quitButton())->text(QAccessible::Name),
        QStringLiteral("Quit Stelvane"));
    EXPECT_EQ(panel->calibrateButton().text(), QStringLiteral("Calibrate\u2026"));
}

TEST_F(MenuBarPanelTest, AStoreWarningIsShownLiterallyAndWrapsUncut)
{
    show();
    EXPECT_FALSE(panel->storeWarningRow().isVisibleTo(panel.get()));
    // The tags and the entity are there on purpose: a label that detects rich text would render
    // them, and the text must appear as written. The length forces it to wrap at the panel's
    // width.
    const QString warning = QStringLiteral(
        "<b>History</b> couldn't be opened &amp; sessions recorded now won't be saved after you quit, so keep going.");
    panel->setStoreWarning(warning);
    EXPECT_TRUE(panel->storeWarningRow().isVisibleTo(panel.get()));
    EXPECT_EQ(panel->storeWarningText().text(), warning);
    // Layout changes are posted and not applied at once; delivering them here makes the heights
    // below the final ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Every line fits: the row is as tall as the wrapped text needs at its width.
    const KitTextBlock& text = panel->storeWarningText();
    EXPECT_EQ(panel->height(), panel->layout()->totalHeightForWidth(MenuBarPanelView::panelWidth));
    EXPECT_GE(text.height(), text.heightForWidth(text.width()));
    // Taller than one line of the caption font, which proves that the text did wrap; otherwise the
    // two checks above could pass on a single line.
    EXPECT_GT(text.heightForWidth(text.width()), QFontMetrics(TypeRamp::font(TextStyle::caption)).height());

    panel->setStoreWarning(std::nullopt);
    EXPECT_FALSE(panel->storeWarningRow().isVisibleTo(panel.get()));
}

// Refreshes are gathered: many samples within one turn of the event loop cost one update, and a
// hidden panel does no work at all.
TEST_F(MenuBarPanelTest, ABurstOfSamplesGivesOneRefreshAndAHiddenPanelNone)
{
    world.startMonitoring();
    show();
    const QString before = panel->cell(PanelCell::session).content().value;
    // Six steps of half a second make the 3 s seen below. The samples go straight to the fan-out
    // with no settling, so the refresh they ask for is still pending when the loop ends.
    for (int i = 0; i < 6; ++i) {
        world.scheduler.advanceSeconds(0.5);
        // The sample's own clock moves in step with the scheduler, so timestamps and session time
        // stay in agreement.
        world.sampleClock += 0.5;
        world.motion.fanout->yield(PitchSample{.pitch = 0.1, .gravityZ = -1.0, .timestamp = world.sampleClock});
    }
    EXPECT_EQ(panel->cell(PanelCell::session).content().value, before);
    PanelWorld::settle();
    EXPECT_EQ(panel->cell(PanelCell::session).content().value, QStringLiteral("0:03"));

    panel->hide();
    // These 5 s are measured by the session though the panel ignores them, which gives 3 + 5 = 8
    // at the next opening.
    world.hold(5);
    // Hidden, it kept what it showed and caught up only when shown again.
    EXPECT_EQ(panel->cell(PanelCell::session).content().value, QStringLiteral("0:03"));
    show();
    EXPECT_EQ(panel->cell(PanelCell::session).content().value, QStringLiteral("0:08"));
}

// --- The movement-break card

class BreakCardTest : public MenuBarPanelTest {
protected:
    // A world of its own, with or without reduce motion, monitoring until a break is due.
    static void offerBreakIn(PanelWorld& world, bool reduceMotion)
    {
        // Set before any panel is built over this world, so the panel starts with the right motion
        // setting.
        world.kit.reduceMotion().setOn(reduceMotion);
        world.startMonitoring();
        world.holdUntilBreakDue();
    }
    void offerBreak()
    {
        world.startMonitoring();
        world.holdUntilBreakDue();
        // A failed ASSERT leaves just this helper and not the test that called it. The panel is
        // shown last, so it opens with the offer already due.
        ASSERT_TRUE(world.session->breakDue());
        show();
    }
    void clickCard(BreakCardAction action)
    {
        // The card has a button just for the actions it offers at the moment, and gives null for
        // the others.
        TextButton* button = panel->breakCard().button(action);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        PanelWorld::settle();
    }
    std::optional<QString> footnote() const
    {
        // The fade knows whether the footnote is meant to be shown, and says no as soon as it
        // starts to fade out. The label's own text or visibility would lag behind until the
        // animation ends.
        if (!panel->footnoteFade().isShown()) {
            return std::nullopt;
        }
        return panel->footnote().text();
    }
};

TEST_F(BreakCardTest, TheOfferHasSkipThenStartAndNoStretch)
{
    offerBreak();
    ASSERT_TRUE(panel->breakCard().isVisibleTo(panel.get()));
    const BreakCardContent& card = panel->breakCard().content();
    EXPECT_EQ(card.title, QStringLiteral("Time to move"));
    EXPECT_EQ(card.instruction, QStringLiteral("Stand up and stretch for a moment."));
    // The count is asserted before the buttons are indexed, as a shorter list would be read past
    // its end.
    ASSERT_EQ(card.buttons.size(), 2U);
    EXPECT_EQ(card.buttons[0].accessibleLabel, QStringLiteral("Skip this break"));
    EXPECT_EQ(card.buttons[1].accessibleLabel, QStringLiteral("Start break and pause monitoring"));
    // Compares positions on screen, since the order in the content alone doesn't prove the order
    // in the layout.
    EXPECT_LT(
        panel->breakCard().button(BreakCardAction::skip)->x(), panel->breakCard().button(BreakCardAction::start)->x());
    EXPECT_EQ(panel->breakCard().button(BreakCardAction::done), nullptr);
    EXPECT_EQ(card.stretch, std::nullopt);
    EXPECT_EQ(panel->breakCard().stretchView(), nullptr);

    clickCard(BreakCardAction::skip);
    EXPECT_FALSE(world.session->breakDue());
    // Skipping turns down the break and nothing more; the session keeps running.
    EXPECT_TRUE(world.session->isMonitoring());
    // The card stays visible while it fades, so the fade is ended before visibility is checked.
    panel->breakCardFade().finish();
    EXPECT_FALSE(panel->breakCard().isVisibleTo(panel.get()));
}

TEST_F(BreakCardTest, StartShowsTheStretchOfTheBreakAndDoneAcknowledgesForFiveSeconds)
{
    offerBreak();
    clickCard(BreakCardAction::start);
    // Must hold before the break's start is dereferenced further down.
    ASSERT_TRUE(world.session->isOnBreak());
    const BreakCardContent& card = panel->breakCard().content();
    EXPECT_EQ(card.title, QStringLiteral("On a break"));
    EXPECT_EQ(card.instruction, QStringLiteral("Monitoring is paused. Click Done when you're back."));
    ASSERT_EQ(card.buttons.size(), 1U);
    EXPECT_EQ(card.buttons[0].accessibleLabel, QStringLiteral("Done \u2014 break taken, resume monitoring"));
    // The first break of a fresh day: catalogue entry 0, from the break's start.
    ASSERT_TRUE(panel->breakCard().stretchView());
    // Entry and start time both come from the session, so a view built later would show the same
    // stretch at the same point.
    EXPECT_EQ(panel->breakCard().stretchView()->guide(),
        (GuidedStretch{.stretch = Stretch::catalog().at(0), .startedAt = *world.session->breakStartedAt()}));

    world.scheduler.advanceSeconds(30);
    clickCard(BreakCardAction::done);
    EXPECT_FALSE(world.session->isOnBreak());
    EXPECT_EQ(world.session->pauseReason(), std::nullopt);
    EXPECT_EQ(world.session->breaksTaken(), 1);
    // The acknowledgement is a time stamp kept outside the panel; the footnote is shown for as
    // long as it is set.
    EXPECT_EQ(world.acknowledgement.acknowledgedAt(), world.scheduler.now());
    EXPECT_EQ(footnote(), QStringLiteral("Break taken \u2014 nice reset."));
    EXPECT_FALSE(panel->breakCardFade().isShown());

    // Checks both sides of the limit: at 4.9 s the text is still there, and the next 0.1 s
    // completes the five and clears it.
    world.scheduler.advanceSeconds(4.9);
    PanelWorld::settle();
    EXPECT_EQ(footnote(), QStringLiteral("Break taken \u2014 nice reset."));
    world.scheduler.advanceSeconds(0.1);
    PanelWorld::settle();
    EXPECT_EQ(world.acknowledgement.acknowledgedAt(), std::nullopt);
    // Monitoring: no footnote at all.
    EXPECT_EQ(footnote(), std::nullopt);
}

TEST_F(BreakCardTest, TheNextBreakWalksOnThroughTheCatalogueWithTodaysResets)
{
    // Two sessions are stored for today, and the second carries two breaks. The running session
    // adds none yet, so the next stretch is entry 2 and not entry 0.
    world.store({PanelWorld::stored(PanelWorld::berlinAt(20, 8), 30, 0.8)});
    PostureSession withBreaks = PanelWorld::stored(PanelWorld::berlinAt(20, 9), 30, 0.8);
    withBreaks.breaksTaken = 2;
    world.store({withBreaks});
    offerBreak();
    clickCard(BreakCardAction::start);
    ASSERT_TRUE(panel->breakCard().stretchView());
    EXPECT_EQ(panel->breakCard().stretchView()->guide().stretch, Stretch::catalog().at(2));
}

TEST(MenuBarPanelContent, ABreakWithoutAStartHasNoStretch)
{
    MenuBarPanelInput input;
    input.session.isMonitoring = true;
    // On a break but without a start time: the card and its title still appear, and just the
    // stretch is left out, as it has no moment to run from.
    input.session.isOnBreak = true;
    input.session.breaksTaken = 3;
    const LocaleFormat british(QLocale(QStringLiteral("en_GB")));
    const std::optional<BreakCardContent> card = menuBarPanelContent(input, british).breakCard;
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("On a break"));
    EXPECT_EQ(card->stretch, std::nullopt);

    // With a start set, the same input gains its stretch. The index adds this session's breaks to
    // today's earlier ones and wraps at the catalogue's size: 7 modulo 5 is 2.
    input.session.breakStartedAt = PanelWorld::berlinAt(20, 12);
    input.todayResets = 4;
    // 3 + 4 wraps to entry 2 of five.
    EXPECT_EQ(menuBarPanelContent(input, british).breakCard->stretch,
        (GuidedStretch{.stretch = Stretch::catalog().at(2), .startedAt = PanelWorld::berlinAt(20, 12)}));
}

TEST_F(BreakCardTest, AnAcknowledgementLeftAtClosingShowsForAFullFiveSecondsAtTheNextOpening)
{
    offerBreak();
    clickCard(BreakCardAction::start);
    clickCard(BreakCardAction::done);
    // Two of the five seconds pass before closing, to tell a fresh count from a continued one.
    world.scheduler.advanceSeconds(2);
    panel->hide();
    // Hiding cancels the pending clear, so the acknowledgement outlasts the 60 s below and is
    // still set for the next panel.
    EXPECT_FALSE(panel->isWaitingToClearAcknowledgement());
    world.scheduler.advanceSeconds(60);
    ASSERT_TRUE(world.acknowledgement.acknowledgedAt());

    // The popup is built afresh at each opening, over the same acknowledgement.
    panel = world.makePanel();
    show();
    EXPECT_EQ(footnote(), QStringLiteral("Break taken \u2014 nice reset."));
    // Were the earlier 2 s counted, the text would be gone after 3 s. It is still there at 4.5 s
    // and goes at 5 s.
    world.scheduler.advanceSeconds(4.5);
    EXPECT_EQ(footnote(), QStringLiteral("Break taken \u2014 nice reset."));
    world.scheduler.advanceSeconds(0.5);
    EXPECT_EQ(world.acknowledgement.acknowledgedAt(), std::nullopt);
}

// Just the Done button thanks the user. A break that ends by itself closes the card without a
// footnote.
TEST_F(BreakCardTest, ABreakTheEngineEndsLeavesNoAcknowledgement)
{
    offerBreak();
    clickCard(BreakCardAction::start);
    // Samples keep coming for up to 920 s of test time, and the loop leaves as soon as the session
    // ends the break. The assertion after it catches a break that never ended.
    for (int i = 0; i < 920 && world.session->isOnBreak(); ++i) {
        world.hold(1);
    }
    ASSERT_FALSE(world.session->isOnBreak());
    panel->breakCardFade().finish();
    EXPECT_FALSE(panel->breakCard().isVisibleTo(panel.get()));
    EXPECT_EQ(world.acknowledgement.acknowledgedAt(), std::nullopt);
    EXPECT_EQ(footnote(), std::nullopt);
}

TEST_F(BreakCardTest, TheCardsButtonsFadeUnlessMotionIsReduced)
{
    // A separate world for each setting, so the second pass doesn't inherit breaks or an
    // acknowledgement from the first.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "full motion");
        PanelWorld local;
        offerBreakIn(local, reduced);
        std::unique_ptr<MenuBarPanelView> view = local.makePanel();
        view->show();
        PanelWorld::settle();
        QTest::mouseClick(view->breakCard().button(BreakCardAction::start), Qt::LeftButton);
        // Read straight after the click, before the event loop can carry the animation on. With
        // reduced motion the change is immediate and nothing animates.
        EXPECT_EQ(view->breakCard().stretchFade().isAnimating(), !reduced);
        // Ended by hand so that the next click starts from a settled card and its own fades are
        // the ones measured.
        view->breakCard().stretchFade().finish();
        QTest::mouseClick(view->breakCard().button(BreakCardAction::done), Qt::LeftButton);
        EXPECT_EQ(view->breakCardFade().isAnimating(), !reduced);
        EXPECT_EQ(view->footnoteFade().isAnimating(), !reduced);
        view->breakCardFade().finish();
        view->footnoteFade().finish();
        local.scheduler.advanceSeconds(5);
        // Already false while the fade-out still runs, as the next line shows: isShown gives the
        // target and isAnimating the way there.
        EXPECT_FALSE(view->footnoteFade().isShown());
        EXPECT_EQ(view->footnoteFade().isAnimating(), !reduced);
        // A change the engine makes by itself never fades.
        local.holdUntilBreakDue();
        // Expected in both passes, with full motion too: fades answer a click, and the next offer
        // comes from the session.
        EXPECT_FALSE(view->breakCardFade().isAnimating());
        EXPECT_TRUE(view->breakCard().isVisibleTo(view.get()));
    }
}

// The panel in a popup, as the tray holds it, with a layer between them: the popup's height is
// the panel's in the same turn as each change, also when a part leaves.
TEST_F(BreakCardTest, ThePopupFollowsThePanelAtOnceThroughABreak)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "full motion");
        PanelWorld local;
        offerBreakIn(local, reduced);
        // Declared after the world, so the popup and the panel within it are destroyed before the
        // world that the panel reads.
        QWidget popup;
        MenuBarPanelView* view = local.makePanelIn(popup);
        popup.adjustSize();
        popup.show();
        PanelWorld::settle();
        // Both halves are needed: the popup must match the panel, and the panel must match what
        // its layout asks for. The first alone would hold if both had kept an outdated height.
        const auto fits = [&popup, view] {
            return popup.height() == view->height()
                && view->height() == view->layout()->totalHeightForWidth(MenuBarPanelView::panelWidth);
        };
        EXPECT_TRUE(fits()) << "the offer";

        // No settling between the click and the check, since a height that came a turn later would
        // be seen as a jump.
        QTest::mouseClick(view->breakCard().button(BreakCardAction::start), Qt::LeftButton);
        EXPECT_TRUE(fits()) << "the stretch coming in";
        view->breakCard().stretchFade().finish();
        PanelWorld::settle();
        // Kept as the tall case, with the stretch showing; the popup must end up lower than this
        // once the card has gone.
        const int onBreak = popup.height();

        QTest::mouseClick(view->breakCard().button(BreakCardAction::done), Qt::LeftButton);
        EXPECT_TRUE(fits()) << "Done";
        view->breakCardFade().finish();
        view->footnoteFade().finish();
        // The turn after the fade's end, when the panel hears that the card has gone.
        QCoreApplication::sendPostedEvents(view, QEvent::LayoutRequest);
        EXPECT_TRUE(fits()) << "the card gone";
        EXPECT_LT(popup.height(), onBreak);

        // Completes the five seconds of the acknowledgement, so the footnote leaves as well and
        // the popup has to shrink once more.
        local.scheduler.advanceSeconds(5);
        view->footnoteFade().finish();
        QCoreApplication::sendPostedEvents(view, QEvent::LayoutRequest);
        EXPECT_TRUE(fits()) << "the acknowledgement gone";
    }
}

} // namespace
} // namespace stelvane
