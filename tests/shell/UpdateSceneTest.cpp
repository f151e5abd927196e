/*
 * Follows an update check from the user's side, once through the About tab of the settings and
 * once through the banner in the tray's panel. The set-up lays out an application bundle on disk
 * and points the checker at a test host; a test then chooses the manifest answer, starts a check
 * and runs the scheduler's due work before it reads the widgets.
 */
#include "app/screens/monitoring/MenuBarPanelView.h"
#include "app/settings/SettingsView.h"
#include "app/shell/AppScenes.h"
#include "app/shell/TrayIcon.h"
#include "app/update/UpdateBanner.h"
#include "app/update/UpdateChecker.h"
#include "tests/shell/ContainerFixture.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TestBundle.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

const QString host = QStringLiteral("updates.stelvane.test");

// The scenes of a started container running from a bundle of version 3.1.0, build 310; the
// manifest fetch is the fake platform's, which never reaches a network.
class UpdateSceneTest : public test::ContainerFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString bundle = folder.filePath(QStringLiteral("Stelvane.app"));
        ASSERT_TRUE(test::makeBundle(bundle, BundleInfo::applicationIdentifier.toString(), {}, "3.1.0"));
        // Written after the bundle has been made, so that the property list carries the build
        // number 310, which the About tab shows in brackets after the version.
        ASSERT_TRUE(test::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>global.orrowin.stelvane.mac</string>"
            "<key>CFBundleShortVersionString</key><string>3.1.0</string>"
            "<key>CFBundleVersion</key><string>310</string></dict></plist>\n"));
        // The bundle is found from the path of a program inside it. Bundle and endpoint are both
        // set before the container is built, so that it is built with them.
        updates.bundle = MainBundle::locate(bundle + QStringLiteral("/bin/stelvane"));
        ASSERT_TRUE(updates.bundle.has_value());
        updates.endpoint = {host, 443};
        container = build();
        scenes = std::make_unique<AppScenes>(*container, AppScenes::Options{});
        calibrate(*container);
        container->start();
        scenes->appear();
        test::settle();
    }

    // Destroyed from the bottom up: the scenes go before the container they refer to, and the
    // folder with the bundle is removed last.
    QTemporaryDir folder;
    std::unique_ptr<AppContainer> container;
    std::unique_ptr<AppScenes> scenes;
};

TEST_F(UpdateSceneTest, TheAboutTabShowsTheBundleAndTheOutcomeOfTheUsersCheck)
{
    scenes->host().openSettings();
    QWidget* window = scenes->host().settingsWindow();
    ASSERT_TRUE(window);
    auto* settings = window->findChild<SettingsView*>();
    ASSERT_TRUE(settings);
    settings->setSelection(SettingsView::Pane::about);
    QWidget* about = settings->paneWidget(SettingsView::Pane::about);
    ASSERT_TRUE(about);
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("versionText"))->text(), QStringLiteral("Version 3.1.0 (310)"));

    // No manifest answer has been set in this test, so the check fails and the status names the
    // host that could not be reached. The click alone is not enough: the scheduler has to run what
    // is due first.
    about->findChild<QPushButton*>(QStringLiteral("checkForUpdates"))->click();
    scheduler.runDue();
    test::settle();
    auto* status = about->findChild<QLabel*>(QStringLiteral("updateStatus"));
    EXPECT_TRUE(status->isVisibleTo(about));
    EXPECT_EQ(
        status->text(), QStringLiteral("Couldn\u2019t reach %1 to check for updates. Try again later.").arg(host));
}

TEST_F(UpdateSceneTest, TheTrayPanelShowsTheBannerWhenAnUpdateIsOffered)
{
    TrayIcon* tray = scenes->host().tray();
    ASSERT_TRUE(tray);
    tray->togglePanel();
    ASSERT_TRUE(tray->panel());
    auto* panel = tray->panel()->findChild<MenuBarPanelView*>();
    ASSERT_TRUE(panel);
    UpdateBanner* banner = panel->updateBanner();
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->isVisibleTo(panel));
    // Measured while the banner is still hidden, so the comparison at the end shows that the panel
    // grew to make room for it.
    const int before = panel->height();

    // Version 9.0 is newer than the bundle's 3.1.0, which makes it an offer, and the download
    // address lies on the same host as the endpoint.
    platform.manifestAnswer
        = QJsonDocument(QJsonObject{{QStringLiteral("version"), QStringLiteral("9.0")},
                            {QStringLiteral("url"), QStringLiteral("https://%1/downloads/Stelvane.tar.xz").arg(host)}})
              .toJson();
    container->updates().check(true);
    scheduler.runDue();
    test::settle();
    EXPECT_TRUE(banner->isVisibleTo(panel));
    ASSERT_TRUE(banner->content());
    EXPECT_EQ(banner->content()->title, QStringLiteral("Stelvane 9.0 is available"));
    EXPECT_GT(panel->height(), before);
}

} // namespace
} // namespace stelvane
