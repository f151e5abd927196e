/*
 * Drives the data pane of the settings window through its widgets, over a started container that
 * holds one stored session. SetUp opens the window through the scenes' host, selects the pane and
 * keeps pointers to the view and the pane. The test then finds children by object name, clicks
 * through the reset confirmation, and checks both stores and the onboarding window.
 */
#include "app/settings/SettingsView.h"
#include "app/shell/AppScenes.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SettingsStore.h"
#include "tests/shell/ContainerFixture.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// The settings window of the running app over a started container with a recorded session.
class DataSceneTest : public test::ContainerFixture {
protected:
    void SetUp() override
    {
        // No login item, so the switch the window re-reads on activation stays as reset.
        platform.loginRegistry.currentStatus = 0;
        // Onboarding counts as done from the outset, so finding its window visible at the end of
        // the test points to the reset.
        calibrate(*container, [](AppSettings& s) { s.hasCompletedOnboarding = true; });
        container->start();
        scenes.appear();
        test::settle();
        // Ten minutes of good posture give the reset something to delete; on an empty store the
        // later isEmpty() check would prove nothing.
        ASSERT_TRUE(container->historyStore().recordSession(
            PostureSession{.startDate = start.addingSeconds(-600), .endDate = start, .goodPostureDuration = 600}));
        scenes.host().openSettings();
        QWidget* window = scenes.host().settingsWindow();
        ASSERT_TRUE(window);
        settings = window->findChild<SettingsView*>();
        ASSERT_TRUE(settings);
        settings->setSelection(SettingsView::Pane::data);
        data = settings->paneWidget(SettingsView::Pane::data);
        ASSERT_TRUE(data);
    }

    // Stays above scenes, which is built from *container: members are initialised in this order
    // and destroyed in reverse.
    std::unique_ptr<AppContainer> container = build();
    AppScenes scenes{*container, {}};
    SettingsView* settings = nullptr;
    QWidget* data = nullptr;
};

TEST_F(DataSceneTest, TheDataTabShowsSyncUnavailableAndResetsEverythingAfterTheConfirmation)
{
    EXPECT_EQ(data->findChild<QLabel*>(QStringLiteral("syncStatus"))->text(),
        QStringLiteral("Sync isn't available in this build."));
    // isVisibleTo(data) asks about the row relative to the pane, so the answer doesn't depend on
    // the window itself being on screen.
    EXPECT_FALSE(data->findChild<QWidget*>(QStringLiteral("signedInRow"))->isVisibleTo(data));
    EXPECT_FALSE(data->findChild<QWidget*>(QStringLiteral("signInRow"))->isVisibleTo(data));

    QTest::mouseClick(data->findChild<QPushButton*>(QStringLiteral("resetData")), Qt::LeftButton);
    // Looked up with no settle in between, so the click itself has to create the box as a
    // descendant of the pane and return while it is open.
    auto* box = data->findChild<QMessageBox*>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("Reset all data?"));
    box->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    test::settle();

    EXPECT_TRUE(container->historyStore().allSessions()->isEmpty());
    EXPECT_EQ(container->settingsStore().settings(), AppSettings::defaults());
    QWidget* onboarding = scenes.host().window(WindowID::onboarding);
    ASSERT_TRUE(onboarding);
    EXPECT_TRUE(onboarding->isVisible());
}

} // namespace
} // namespace stelvane
