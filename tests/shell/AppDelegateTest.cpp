/*
 * Drives an AppDelegate through launch, reopen and termination, and watches the container it was
 * given and the window requests it makes. A launch takes setContainer(), then install(), then a
 * turn of the event loop, which settle() provides; the container starts in that turn and not
 * inside install(). Window requests go to the fixture's `windows`, where they stay pending until a
 * window host registers an action. The tests therefore read pending() before that and `opened`
 * after it.
 */
#include "app/shell/AppDelegate.h"
#include "app/engine/SharedStateController.h"
#include "tests/shell/ContainerFixture.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using test::settle;

class AppDelegateTest : public test::ContainerFixture {
protected:
    // Registering also hands the new action whatever is already pending, so a request made earlier
    // appears in `opened` as soon as this returns.
    void registerWindowHost()
    {
        windows.registerAction([this](WindowID id) { opened.append(id); });
    }

    AppDelegate delegate{app, windows};
    QList<WindowID> opened;
};

TEST_F(AppDelegateTest, LaunchingStartsTheContainerOnTheFirstTurnAndOnboardingWaitsForTheFirstWindowHost)
{
    // The completed case has to come first. `windows` outlives both passes and no host drains it
    // in between, so an onboarding request from the first-run case would still be pending when the
    // completed case checks that there is none.
    for (const bool completed : {true, false}) {
        SCOPED_TRACE(completed ? "onboarding completed" : "first run");
        AppDelegate launching(app, windows);
        const auto container = build();
        calibrate(*container, [&](AppSettings& s) { s.hasCompletedOnboarding = completed; });
        launching.setContainer(container.get());
        launching.install(*qApp);
        EXPECT_FALSE(container->didStart());
        settle();
        EXPECT_TRUE(container->didStart());
        EXPECT_EQ(windows.pending().contains(WindowID::onboarding), !completed);
    }
    registerWindowHost();
    EXPECT_EQ(opened, QList<WindowID>{WindowID::onboarding});
    // Opening onboarding at launch doesn't bring the app forward; a reopen, tested further down,
    // does.
    EXPECT_EQ(app.activations, 0);
}

TEST_F(AppDelegateTest, WaitingForTheFirstFrameTheSnapshotAndOnboardingComeAfterIt)
{
    AppDelegate launching(app, windows, {.waitsForFirstFrame = true});
    const auto container = build();
    launching.setContainer(container.get());
    launching.install(*qApp);
    settle();
    EXPECT_TRUE(container->didStart());
    // The container has started, but its shared state holds back until the first frame is
    // reported. With the default options, start() would have brought it up as well.
    EXPECT_FALSE(container->sharedState().didStart());
    EXPECT_TRUE(windows.pending().isEmpty());

    launching.applicationDidShowFirstFrame();
    EXPECT_TRUE(container->sharedState().didStart());
    EXPECT_EQ(windows.pending(), QList<WindowID>{WindowID::onboarding});
    // Once.
    launching.applicationDidShowFirstFrame();
    EXPECT_EQ(windows.pending(), QList<WindowID>{WindowID::onboarding});
}

TEST_F(AppDelegateTest, ALaunchInTheBackgroundStartsTheContainerButAsksForNoOnboarding)
{
    // The settings are left as built, for which the test above shows onboarding to be due. The
    // empty pending list is therefore the work of this option.
    AppDelegate launching(app, windows, {.opensWindowsAtLaunch = false});
    const auto container = build();
    launching.setContainer(container.get());
    launching.install(*qApp);
    settle();
    EXPECT_TRUE(container->didStart());
    EXPECT_TRUE(windows.pending().isEmpty());
}

TEST_F(AppDelegateTest, AReopenOpensTheMainWindowOrRaisesTheVisibleOnes)
{
    const auto container = build();
    delegate.setContainer(container.get());

    // Before any window host: the main window waits and opens when one registers.
    delegate.applicationShouldHandleReopen();
    EXPECT_EQ(windows.pending(), QList<WindowID>{WindowID::main});
    registerWindowHost();
    EXPECT_EQ(opened, QList<WindowID>{WindowID::main});

    const struct {
        bool visible;
        bool opensMain;
    } rows[] = {
        {false, true},
        {true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.visible ? "a window is visible" : "no window is visible");
        opened.clear();
        app.visibleWindow = row.visible;
        // Earlier reopens have already raised the count, so each row compares against its own
        // starting value. The app is activated once whether or not a window has to be opened.
        const int activations = app.activations;
        delegate.applicationShouldHandleReopen();
        EXPECT_EQ(opened.contains(WindowID::main), row.opensMain);
        EXPECT_LE(opened.size(), 1);
        EXPECT_EQ(app.activations, activations + 1);
    }
}

TEST_F(AppDelegateTest, ClosingTheLastWindowKeepsTheProcessAndQuittingShutsDownOnce)
{
    const auto container = build();
    delegate.setContainer(container.get());
    delegate.install(*qApp);
    QWidget window;
    window.show();

    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    // The loop outlives the last window and ends only when asked; the shutdown runs then.
    QTimer::singleShot(0, &window, [&] {
        window.close();
        // The exit is asked for one turn after the close, which gives the loop the chance to end
        // by itself. If closing the last window did end it, exec() would return 0 and not 7.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(7); });
    });
    EXPECT_EQ(QApplication::exec(), 7);
    EXPECT_TRUE(container->didStart());
    // One reload comes from the start and one from the shutdown, which has run by the time exec()
    // returns.
    EXPECT_EQ(platform.widgetReloads, 2);

    // A second termination finds the container shut down already.
    delegate.applicationWillTerminate();
    EXPECT_EQ(platform.widgetReloads, 2);
}

TEST_F(AppDelegateTest, WithoutAContainerNothingHappens)
{
    // The fixture's delegate has been given no container here, so both calls have to cope with
    // none and must not ask for onboarding.
    delegate.applicationDidFinishLaunching();
    delegate.applicationWillTerminate();
    EXPECT_TRUE(windows.pending().isEmpty());
}

} // namespace
} // namespace stelvane
