#include "app/engine/MacSessionManager.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "app/shell/AppScenes.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ModelTextLabel.h"
#include "app/shell/StatusPlaceholderText.h"
#include "app/shell/TrayIcon.h"
#include "tests/shell/ContainerFixture.h"

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// The scenes over a started, calibrated container with a tray host; the clock reads Wednesday
// 8 March 2023, 21:26 in Berlin.
class StatusScenesTest : public test::ContainerFixture {
protected:
    void SetUp() override
    {
        calibrate(*container);
        container->start();
        scenes.appear();
        test::settle();
    }

    QString todayText()
    {
        auto* window = qobject_cast<MainWindow*>(scenes.host().window(WindowID::main));
        auto* label = window ? qobject_cast<ModelTextLabel*>(window->section(SidebarItem::today).screen()) : nullptr;
        return label ? label->text() : QStringLiteral("(no Today label)");
    }

    // The head `radians` down, one reading every half second, until `done` or `limit` seconds.
    void holdDown(double radians, double limit, const std::function<bool()>& done)
    {
        for (double held = 0.0; held < limit && !done(); held += 0.5) {
            scheduler.advanceSeconds(0.5);
            sampleClock += 0.5;
            // The feed's pitch is positive with the head up.
            platform.headMotion->push({test::reading(-radians, sampleClock)});
            test::settle();
        }
    }

    std::unique_ptr<AppContainer> container = build();
    AppScenes scenes{*container, {}};
};

TEST_F(StatusScenesTest, TheTrayTooltipAndTheInterimTextsFollowTheSession)
{
    TrayIcon* tray = scenes.host().tray();
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->icon().toolTip(), QStringLiteral("Stelvane \u2014 not monitoring"));
    EXPECT_EQ(todayText(),
        QStringLiteral(
            "Connect your headset to start a session.\nToday's score: \u2014\nWeekly score: \u2014 (This week)"));

    container->session().startMonitoring();
    holdLevel(10);
    EXPECT_EQ(tray->icon().toolTip(), QStringLiteral("Stelvane \u2014 Good posture"));
    EXPECT_TRUE(todayText().contains(QStringLiteral("Today's score: \u2014"))) << todayText().toStdString();
    holdLevel(15);
    EXPECT_TRUE(todayText().contains(QStringLiteral("Today's score: 100%"))) << todayText().toStdString();

    tray->togglePanel();
    ASSERT_TRUE(tray->panel());
    auto* panel = tray->panel()->findChild<ModelTextLabel*>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->text(), QStringLiteral("Good posture\nHead is nicely balanced.\nToday: \u2014"));

    container->session().stopMonitoring();
    test::settle();
    EXPECT_EQ(tray->icon().toolTip(), QStringLiteral("Stelvane \u2014 not monitoring"));
    EXPECT_EQ(panel->text(),
        QStringLiteral("Headset not connected\nConnect your headset and put it on to begin.\nToday: 100%"));
    EXPECT_EQ(todayText(), todayPlaceholderText(container->dashboard()));
    EXPECT_TRUE(todayText().endsWith(QStringLiteral("Wed 9:26\u202FPM, 25s, score 100 percent, 0 nudges")))
        << todayText().toStdString();
}

TEST_F(StatusScenesTest, AHeadDownAWhileIsSpokenInTheTooltip)
{
    TrayIcon* tray = scenes.host().tray();
    ASSERT_TRUE(tray);
    container->session().startMonitoring();
    holdLevel(5);
    holdDown(0.5, 120.0, [&] { return container->session().postureState() == PostureState::bad; });
    ASSERT_EQ(container->session().postureState(), PostureState::bad);
    EXPECT_EQ(tray->icon().toolTip(), QStringLiteral("Stelvane \u2014 Looking down a while"));
    EXPECT_EQ(container->menuBar().statusSymbol(), QStringLiteral("figure.seated.side"));
    // The readout follows the smoothed pitch, a little behind the head.
    EXPECT_NE(container->menuBar().tiltText(), std::nullopt);
}

} // namespace
} // namespace stelvane
