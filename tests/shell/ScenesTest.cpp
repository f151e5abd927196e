/*
 * Tests which windows and tray icon a launch shows, what later requests open, and when motion
 * started from the welcome screen is stopped. The fixture holds a fake platform app, a kit
 * environment, a window-opening proxy and the menu commands, and SceneHost is built on top of
 * them. Requests made through the proxy reach the host once appear or appearInBackground has been
 * called with it. Cases that depend on launch state build their own fake app, proxy and host for
 * each row, so activation counts and policies start fresh. Timed cases mostly run on a
 * VirtualScheduler that is advanced by hand; the first-frame case waits in real time.
 */
#include "app/foundation/VirtualScheduler.h"
#include "app/shell/ActivationPolicyController.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/MotionPrimer.h"
#include "app/shell/OpenWindowProxy.h"
#include "app/shell/SceneHost.h"
#include "app/shell/TrayIcon.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/engine/EngineFakes.h"
#include "tests/shell/FakePlatformApp.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// Lets windows closed with WA_DeleteOnClose go.
void deleteClosedWindows()
{
    // Closing such a window only posts its deletion, and no event loop runs between the steps of a
    // test. A null receiver delivers the pending deletions of all objects at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Matches the whole text of a top-level entry, so the ellipsis must be the single character
// U+2026. Callers use the result without a null check, so a renamed menu entry has to be renamed
// here too.
QAction* trayEntry(TrayIcon& tray, const QString& text)
{
    for (QAction* action : tray.menu().actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

class SceneHostTest : public ::testing::Test {
protected:
    // The returned reference lasts until the next call or the end of the test, since the fixture
    // owns the host.
    SceneHost& makeHost(SceneHost::Screens screens = {})
    {
        host = std::make_unique<SceneHost>(app, kit, commands, std::move(screens));
        return *host;
    }

    // Declaration order matters: the proxy is built from the app, and the host, which is given the
    // app, kit and commands, comes last so that it is destroyed before them.
    test::FakePlatformApp app;
    KitEnvironment kit;
    OpenWindowProxy windows{app};
    MenuCommands commands{{.openWindow = [this](WindowID id) { windows.open(id); }}};
    std::unique_ptr<SceneHost> host;
};

TEST_F(SceneHostTest, AtLaunchTheMainWindowOpensUnlessTheAppLivesInTheTray)
{
    const struct {
        bool menuBarOnly;
        bool trayHost;
        bool mainOpens;
    } rows[] = {
        {.menuBarOnly = false, .trayHost = false, .mainOpens = true},
        {.menuBarOnly = false, .trayHost = true, .mainOpens = true},
        // Without a tray host the app would be unreachable: regular whatever the setting.
        {.menuBarOnly = true, .trayHost = false, .mainOpens = true},
        {.menuBarOnly = true, .trayHost = true, .mainOpens = false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.menuBarOnly << row.trayHost);
        // A fresh app for each row, since the activation count below must start at zero.
        test::FakePlatformApp launching;
        launching.trayHost = row.trayHost;
        ActivationPolicyController policy(launching);
        // The policy has to be in place before appear, which decides from it whether the main
        // window opens.
        policy.apply(row.menuBarOnly);
        OpenWindowProxy opener(launching);
        // Asked for before any scene appeared, as a first run asks for the welcome window.
        opener.open(WindowID::onboarding);
        // The onboarding request above was made with no host to serve it. The proxy keeps it, and
        // appear must open that window in each row, even in the one where the main window stays
        // closed.
        SceneHost scenes(launching, kit, commands, {});
        scenes.appear(opener);

        QWidget* main = scenes.window(WindowID::main);
        EXPECT_EQ(main != nullptr && main->isVisible(), row.mainOpens);
        EXPECT_EQ(scenes.tray() != nullptr, row.trayHost);
        ASSERT_TRUE(scenes.window(WindowID::onboarding));
        EXPECT_TRUE(scenes.window(WindowID::onboarding)->isVisible());
        EXPECT_TRUE(opener.hasAction());
        // Windows opened as part of a launch do not bring the app to the front; the tray entries
        // tested further down do.
        EXPECT_EQ(launching.activations, 0);
    }
}

TEST_F(SceneHostTest, ALaunchInTheBackgroundOpensNoWindowButServesLaterRequests)
{
    for (const bool trayHost : {false, true}) {
        SCOPED_TRACE(trayHost ? "tray host" : "no tray host");
        test::FakePlatformApp launching;
        launching.trayHost = trayHost;
        OpenWindowProxy opener(launching);
        SceneHost scenes(launching, kit, commands, {});
        // The tray icon still depends on the tray host alone; only the windows are held back.
        scenes.appearInBackground(opener);

        EXPECT_EQ(scenes.window(WindowID::main), nullptr);
        EXPECT_EQ(scenes.tray() != nullptr, trayHost);
        // Opening the program again still reaches it.
        opener.open(WindowID::main);
        ASSERT_TRUE(scenes.window(WindowID::main));
        EXPECT_TRUE(scenes.window(WindowID::main)->isVisible());
    }
}

// What waits for the first frame runs once: after the main window's first paint, or on the
// next turn when the launch opens no main window.
TEST_F(SceneHostTest, TheFirstFrameActionRunsOnceAfterTheMainWindowPaintsOrWithoutOne)
{
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "with the main window");
        test::FakePlatformApp launching;
        OpenWindowProxy opener(launching);
        SceneHost scenes(launching, kit, commands, {});
        int ran = 0;
        // Set before the scenes appear, so that neither kind of launch can pass the moment it
        // waits for.
        scenes.setFirstFrameShown([&ran] { ++ran; });
        if (background) {
            scenes.appearInBackground(opener);
        } else {
            scenes.appear(opener);
        }
        // The action must not run inside the appear call itself, not even in the background case
        // where there is no paint to wait for.
        EXPECT_EQ(ran, 0);
        // Processes events while it waits, which is what lets the paint or the next turn happen.
        // It gives up after five seconds.
        EXPECT_TRUE(QTest::qWaitFor([&ran] { return ran > 0; }, 5'000));
        if (!background) {
            // Painted again and past the wait for a window that never paints: still once.
            scenes.window(WindowID::main)->repaint();
            QTest::qWait(2'200);
        }
        EXPECT_EQ(ran, 1);
    }
}

TEST_F(SceneHostTest, AtLaunchInTheTrayModeALateTrayHostIsWaitedFor)
{
    using namespace std::chrono_literals;
    const struct {
        const char* name;
        bool menuBarOnly;
        // When a tray host appears; never without.
        std::optional<double> hostAfter;
        // The user reopens the app (another copy's activation) after this long.
        std::optional<double> reopenAfter;
        bool mainAtOnce;
        bool mainAtEnd;
    } rows[] = {
        {"tray mode, a host within the wait", true, 2.0, std::nullopt, false, false},
        {"tray mode, no host: the main window at the wait's end", true, std::nullopt, std::nullopt, false, true},
        {"tray mode, reopened during the wait", true, std::nullopt, 5.0, false, true},
        {"regular mode, a host after start", false, 2.0, std::nullopt, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VirtualScheduler scheduler{Date{800'000'000.0}};
        test::FakePlatformApp launching;
        launching.trayHost = false;
        ActivationPolicyController policy(launching);
        policy.apply(row.menuBarOnly);
        OpenWindowProxy opener(launching);
        SceneHost scenes(launching, kit, commands, {});
        // The wait of 60 seconds runs on the virtual clock, so the rows below can stop just before
        // and exactly at its end.
        scenes.appear(opener, {.menuBarOnly = row.menuBarOnly, .length = 60s, .scheduler = &scheduler});
        const auto mainShown = [&scenes] {
            QWidget* main = scenes.window(WindowID::main);
            return main != nullptr && main->isVisible();
        };
        EXPECT_EQ(mainShown(), row.mainAtOnce);
        // No row has a tray host at this point, so the tray mode setting alone decides whether the
        // launch waits.
        EXPECT_EQ(scenes.isWaitingForTrayHost(), row.menuBarOnly);

        // At 5 seconds the user's request must open the main window straight away, although 55
        // seconds of the wait are left.
        if (row.reopenAfter) {
            scheduler.advanceSeconds(*row.reopenAfter);
            opener.open(WindowID::main);
            EXPECT_TRUE(mainShown()) << "a reopen does not wait";
        }
        // A host arriving at 2 seconds gets the icon and ends the wait. In the tray mode row the
        // main window then stays closed to the end, since the app can be reached through the icon.
        if (row.hostAfter) {
            scheduler.advanceSeconds(*row.hostAfter);
            launching.changeTrayHost(true);
            EXPECT_TRUE(scenes.tray());
            EXPECT_FALSE(scenes.isWaitingForTrayHost());
        }
        // Stops one second short of the end for the row with neither event: the clock reads 59 and
        // the main window must still be hidden. The next second makes it 60 and opens it. In the
        // other rows the clock is already past the wait after these steps.
        scheduler.advanceSeconds(59.0);
        EXPECT_EQ(mainShown(), row.mainAtOnce || (row.reopenAfter && !row.hostAfter));
        scheduler.advanceSeconds(1.0);
        EXPECT_EQ(mainShown(), row.mainAtEnd);
        EXPECT_FALSE(scenes.isWaitingForTrayHost());
        // Tray mode counts only while a tray host exists. The row with a host at 2 seconds ends as
        // accessory, and the tray mode rows without one stay regular.
        EXPECT_EQ(launching.policy,
            row.menuBarOnly && row.hostAfter ? ActivationPolicy::accessory : ActivationPolicy::regular);
        EXPECT_EQ(scenes.tray() != nullptr, row.hostAfter.has_value());
    }
}

TEST_F(SceneHostTest, WithEveryWindowClosedTheTrayMenuOpensAndActivates)
{
    // Set directly on the fake, without a policy controller. With the tray host the fake has by
    // default, this is enough to keep the main window closed at launch.
    app.policy = ActivationPolicy::accessory;
    makeHost().appear(windows);
    ASSERT_TRUE(host->tray());
    EXPECT_EQ(host->window(WindowID::main), nullptr);

    trayEntry(*host->tray(), QStringLiteral("Stelvane Dashboard"))->trigger();
    QWidget* main = host->window(WindowID::main);
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Stelvane"));
    EXPECT_EQ(app.activations, 1);

    trayEntry(*host->tray(), QStringLiteral("Calibrate\u2026"))->trigger();
    QWidget* calibration = host->window(WindowID::calibration);
    ASSERT_TRUE(calibration);
    EXPECT_TRUE(calibration->isVisible());
    EXPECT_EQ(calibration->windowTitle(), QStringLiteral("Calibrate Posture"));
    // Each choice from the tray activates the app once, whether it makes a window or raises an
    // open one, so the count goes 1, 2, 3.
    EXPECT_EQ(app.activations, 2);

    // Open again: the same window, raised.
    trayEntry(*host->tray(), QStringLiteral("Stelvane Dashboard"))->trigger();
    EXPECT_EQ(host->window(WindowID::main), main);
    EXPECT_EQ(app.activations, 3);

    // Closed windows go; the next opening makes a fresh one.
    main->close();
    calibration->close();
    // From here on main and calibration point to deleted windows, so the window must be looked up
    // again through the host.
    deleteClosedWindows();
    EXPECT_EQ(host->window(WindowID::main), nullptr);
    trayEntry(*host->tray(), QStringLiteral("Stelvane Dashboard"))->trigger();
    ASSERT_TRUE(host->window(WindowID::main));
    EXPECT_TRUE(host->window(WindowID::main)->isVisible());
}

TEST_F(SceneHostTest, WindowsHaveTheirTitlesSizesAndScreens)
{
    // Only calibration is given a screen here; the main window's sections and the onboarding
    // window are expected to show their placeholders instead.
    makeHost({.calibration = [](QWidget&) { return new QPushButton(QStringLiteral("Calibrate")); }});
    host->setDemoFeed(true);
    for (const WindowID id : allCases<WindowID>()) {
        // Opens directly on the host, without appear or the proxy.
        host->open(id);
    }
    auto* main = qobject_cast<MainWindow*>(host->window(WindowID::main));
    ASSERT_TRUE(main);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Stelvane \u2014 demo feed"));
    EXPECT_EQ(main->minimumSize(), QSize(860, 560));
    EXPECT_EQ(main->size(), QSize(980, 660));
    for (const SidebarItem item : allCases<SidebarItem>()) {
        EXPECT_TRUE(main->section(item).showsPlaceholder());
    }

    const struct {
        WindowID id;
        const char* title;
        QSize minimum;
    } rows[] = {
        {WindowID::calibration, "Calibrate Posture", QSize(460, 440)},
        {WindowID::onboarding, "Welcome to Stelvane", QSize(560, 460)},
        {WindowID::summary, "Session Summary", QSize()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        auto* window = qobject_cast<SceneWindow*>(host->window(row.id));
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(row.title));
        // Without a minimum of its own a window is as small as its content allows.
        EXPECT_EQ(window->minimumSize(), row.minimum.isEmpty() ? window->minimumSizeHint() : row.minimum);
        // Growing the size to the minimum changes nothing only if it is already at least that
        // large in both directions.
        EXPECT_EQ(window->size(), window->size().expandedTo(window->minimumSize()));
        // Every window answers the app's shortcuts.
        EXPECT_TRUE(window->actions().contains(commands.toggleMonitoring()));
    }
    auto* calibration = qobject_cast<SceneWindow*>(host->window(WindowID::calibration));
    EXPECT_TRUE(qobject_cast<QPushButton*>(calibration->slot().screen()));
    EXPECT_TRUE(qobject_cast<SceneWindow*>(host->window(WindowID::onboarding))->slot().showsPlaceholder());

    host->openSettings();
    ASSERT_TRUE(host->settingsWindow());
    EXPECT_TRUE(host->settingsWindow()->isVisible());
    // Settings accounts for this single activation: opening the windows directly on the host above
    // added none.
    EXPECT_EQ(app.activations, 1);
}

TEST_F(SceneHostTest, ATrayHostThatAppearsLaterGetsTheIcon)
{
    app.trayHost = false;
    makeHost().appear(windows);
    EXPECT_EQ(host->tray(), nullptr);
    // The host must follow this change by itself, since appear is not called a second time.
    app.changeTrayHost(true);
    EXPECT_NE(host->tray(), nullptr);
}

TEST(TrayPanelPosition, OpensUnderTheIconOrAtThePointerAndStaysOnScreen)
{
    // The panel is centred on the icon: its centre, 1011, less half the panel's width, 160, gives
    // 851. Vertically, 4 pixels are left: 24 + 4 = 28 below a top icon, 1050 - 400 - 4 = 646 above
    // a bottom one. At the right edge 1909 - 160 = 1749 is pulled back to 1920 - 320 = 1600, and
    // at the left edge 2 - 160 = -158 becomes 0.
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(320, 400);
    const struct {
        const char* name;
        QRect icon;
        QPoint pointer;
        QPoint expected;
    } rows[] = {
        {"under a top-bar icon, centred", QRect(1000, 0, 24, 24), QPoint(5, 5), QPoint(851, 28)},
        {"above a bottom-panel icon", QRect(1000, 1050, 24, 30), QPoint(5, 5), QPoint(851, 646)},
        {"at the pointer when the host reports no geometry", QRect(), QPoint(700, 10), QPoint(540, 15)},
        {"kept inside the right edge", QRect(1900, 0, 20, 24), QPoint(), QPoint(1600, 28)},
        {"kept inside the left edge", QRect(), QPoint(2, 500), QPoint(0, 505)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(trayPanelPosition(row.icon, row.pointer, panel, screen), row.expected) << row.name;
    }
}

class MotionPrimerTest : public SceneHostTest {
protected:
    // The primer is built from the clock and the motion fake, so it is declared after them and
    // goes first.
    VirtualScheduler scheduler{Date{700'000'000.0}};
    test::FakeMotion motion;
    std::unique_ptr<MotionPrimer> primer = std::make_unique<MotionPrimer>(motion, scheduler);

    // The welcome window, its screen priming motion as the welcome screen does.
    QWidget& openWelcome()
    {
        makeHost({.onboarding = [this](QWidget&) {
            auto* prime = new QPushButton(QStringLiteral("Prime"));
            prime->setObjectName(QStringLiteral("prime"));
            // With the primer as receiver, Qt drops the connection when the primer is destroyed.
            // That matters because the host belongs to the base fixture and outlives it.
            QObject::connect(prime, &QPushButton::clicked, primer.get(), &MotionPrimer::prime);
            return prime;
        }}).open(WindowID::onboarding);
        return *host->window(WindowID::onboarding);
    }
};

TEST_F(MotionPrimerTest, ASuccessfulPrimeStopsOnceThreeSecondsLaterEvenWithTheWindowClosed)
{
    QWidget& welcome = openWelcome();
    welcome.findChild<QPushButton*>(QStringLiteral("prime"))->click();
    EXPECT_TRUE(motion.isRunning());

    scheduler.advanceSeconds(1);
    welcome.close();
    deleteClosedWindows();
    // Makes sure the window and its button are really gone before the stop falls due, so the stop
    // can only come from the primer.
    ASSERT_EQ(host->window(WindowID::onboarding), nullptr);

    // The prime was at 0 and one second has passed, so this reaches 2.999 seconds, just before the
    // stop is due. The next step lands on 3 exactly.
    scheduler.advanceSeconds(1.999);
    EXPECT_EQ(motion.stopCalls, 0);
    scheduler.advanceSeconds(0.001);
    EXPECT_EQ(motion.stopCalls, 1);
    EXPECT_FALSE(motion.isRunning());
    scheduler.advanceSeconds(60);
    EXPECT_EQ(motion.stopCalls, 1);
}

TEST_F(MotionPrimerTest, ARefusedStartIsNeverStopped)
{
    // With the start refused there is no claim to give back, and a stop would release something
    // the primer never held.
    motion.startAllowed = false;
    openWelcome().findChild<QPushButton*>(QStringLiteral("prime"))->click();
    scheduler.advanceSeconds(10);
    EXPECT_EQ(motion.stopCalls, 0);
}

TEST_F(MotionPrimerTest, ClaimsStillHeldAtShutdownAreReleased)
{
    primer->prime();
    scheduler.advanceSeconds(1);
    // The second prime comes while the first is still held, so there are two claims, due at 3 and
    // 4 seconds. Destroying the primer at 1 second must release both, one stop for each start.
    primer->prime();
    primer.reset();
    EXPECT_EQ(motion.stopCalls, 2);
    EXPECT_FALSE(motion.isRunning());
    // Runs past both due times: the stops that were scheduled must not fire again after the primer
    // has gone.
    scheduler.advanceSeconds(10);
    EXPECT_EQ(motion.stopCalls, 2);
}

} // namespace
} // namespace stelvane
