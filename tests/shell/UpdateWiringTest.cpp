/*
 * Builds the whole application container over a fake platform, scheduler and settings store, and
 * checks how the update checker behaves inside it: when it fetches a manifest, which versions it
 * compares, what it reports and how it starts the program again. A container test sets up
 * `updates`, `platform` or `app` first, then calls build(), and after that start() for the timed
 * checks or check(true) for one the user asks for. Time passes through the scheduler, so a wait of
 * days costs nothing. The number of manifest fetches, kept by the fake platform, shows whether a
 * check really went out.
 */
#include "app/settings/AccountSyncViewModel.h"
#include "app/shell/AppEntry.h"
#include "app/storage/SettingsStore.h"
#include "app/update/BundleInfo.h"
#include "app/update/UpdateChecker.h"
#include "tests/shell/ContainerFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestFiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace stelvane {
namespace {

using test::settle;
using Notifications = test::FakePlatformServices::Notifications;

// Used for the manifest's download URL, the configured endpoint and the expected error text, so
// that the three agree.
const QString host = QStringLiteral("updates.stelvane.test");

// Builds the JSON the fake platform answers with. Without a minimum system the key is left out
// altogether, not written as null: manifest("0.5") has three keys, manifest("3.2.0", "13") has
// four.
QByteArray manifest(const char* version, std::optional<const char*> minimumSystem = std::nullopt)
{
    QJsonObject object{{QStringLiteral("version"), QLatin1String(version)},
        {QStringLiteral("url"), QStringLiteral("https://%1/downloads/Stelvane.tar.xz").arg(host)},
        {QStringLiteral("sha256"), QString(64, u'0')}};
    if (minimumSystem) {
        object.insert(QStringLiteral("minimumSystemVersion"), QLatin1String(*minimumSystem));
    }
    return QJsonDocument(object).toJson();
}

// The checker as the container builds it, over the fake platform's manifest fetch and a
// fixture os-release.
class UpdateWiringTest : public test::ContainerFixture {
protected:
    // Fills in `updates` before any container exists, so a test can still change a field ahead of
    // build(). A failed ASSERT here keeps the test body from running, so no test goes on with a
    // missing os-release.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        updates.osReleasePath = folder.filePath(QStringLiteral("os-release"));
        ASSERT_TRUE(test::writeFile(updates.osReleasePath, "ID=debian\nVERSION_ID=\"12\"\n"));
        updates.publicKey = QByteArray(32, 'k');
        updates.endpoint = {host, 443};
    }

    // Holds the os-release file and, in one test, the bundle. The directory is deleted with the
    // fixture, so nothing carries over to the next test.
    QTemporaryDir folder;
};

// The environment is put together by hand instead of being taken from the process, so the result
// doesn't depend on how this test is itself run. With HOME alone the checker may check by itself;
// either of the two variables turns that off.
TEST_F(UpdateWiringTest, OnlyATestOrPreviewHostKeepsTheCheckerFromCheckingByItself)
{
    const struct {
        const char* variable;
        bool checks;
    } rows[] = {{nullptr, true}, {"XCTestConfigurationFilePath", false}, {"XCODE_RUNNING_FOR_PREVIEWS", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.variable ? row.variable : "none");
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/user"));
        if (row.variable) {
            environment.insert(QString::fromLatin1(row.variable), QString());
        }
        EXPECT_EQ(checksUpdatesByItself(environment), row.checks);
    }
}

// Pins the delay from both sides: nothing after 19 seconds, one fetch after 20. The fake network
// refuses the fetch, and for an automatic check that failure goes to the log as critical while
// message() stays empty.
TEST_F(UpdateWiringTest, ADueCheckRunsTwentySecondsAfterStartAndFailsQuietly)
{
    test::LogCapture log;
    const auto container = build();
    container->start();
    scheduler.advanceSeconds(19);
    EXPECT_EQ(platform.manifestFetches, 0);
    scheduler.advanceSeconds(1);
    EXPECT_EQ(platform.manifestFetches, 1);
    EXPECT_EQ(container->updates().message(), std::nullopt);
    EXPECT_TRUE(log.messagesIn("global.orrowin.stelvane.mac.updates", QtCriticalMsg)
            .contains(QStringLiteral("Update check failed: transport error 3: no network in tests")));

    // The same failure is shown once the user has asked for the check. runDue() gives the check
    // its turn on the scheduler before the message is read.
    container->updates().check(true);
    scheduler.runDue();
    EXPECT_EQ(container->updates().message(),
        QStringLiteral("Couldn’t reach %1 to check for updates. Try again later.").arg(host));
}

// Two days would be ample for an automatic check, so a count of 0 shows that the schedule is off.
// The user's own check then raises it to 1, which shows that the checker itself still works.
TEST_F(UpdateWiringTest, UnderATestHostOnlyTheUsersCheckFetches)
{
    updates.scheduledChecks = false;
    const auto container = build();
    container->start();
    scheduler.advanceSeconds(2 * 86'400);
    EXPECT_EQ(platform.manifestFetches, 0);
    container->updates().check(true);
    scheduler.runDue();
    EXPECT_EQ(platform.manifestFetches, 1);
}

// With an empty endpoint even the user's check does nothing: it neither fetches nor leaves a
// message about a host that couldn't be reached.
TEST_F(UpdateWiringTest, ABuildWithoutAnUpdateHostNeverFetches)
{
    updates.endpoint = {};
    const auto container = build();
    container->start();
    scheduler.advanceSeconds(2 * 86'400);
    container->updates().check(true);
    scheduler.runDue();
    EXPECT_EQ(platform.manifestFetches, 0);
    EXPECT_EQ(container->updates().message(), std::nullopt);
}

TEST_F(UpdateWiringTest, TheScheduleFollowsTheSettingAndTheSession)
{
    const auto container = build();
    calibrate(*container, [](AppSettings& s) { s.autoCheckUpdates = false; });
    container->start();
    scheduler.advanceSeconds(20);
    EXPECT_EQ(platform.manifestFetches, 0);

    // From here the setting no longer blocks the check, as the fetch at the end shows, so during
    // the next hour it is the session alone that holds it back.
    calibrate(*container);
    container->session().startMonitoring();
    // Paused, so that no silence ends it; a paused session still runs.
    container->session().pause(SessionPauseReason::user);
    scheduler.advanceSeconds(3600);
    ASSERT_TRUE(container->session().isMonitoring());
    EXPECT_EQ(platform.manifestFetches, 0);

    // The check that was held back isn't lost. It comes within the hour after the session stops,
    // and once: the count goes from 0 to 1.
    container->session().stopMonitoring();
    scheduler.advanceSeconds(3600);
    EXPECT_EQ(platform.manifestFetches, 1);
}

TEST_F(UpdateWiringTest, TheRunningVersionsComeFromTheBundleAndTheSystemsRelease)
{
    platform.manifestAnswer = manifest("0.5");
    {
        // Outside a bundle the running version counts as 0, so 0.5 is newer and is offered. The
        // inner scope ends this container before `updates.bundle` is set for the next ones.
        const auto container = build();
        container->updates().check(true);
        scheduler.runDue();
        EXPECT_EQ(container->updates().currentVersion(), u"0") << "no bundle";
        EXPECT_EQ(container->updates().available()->version, u"0.5");
    }

    const QString bundle = folder.filePath(QStringLiteral("Stelvane.app"));
    ASSERT_TRUE(
        test::makeBundle(bundle, BundleInfo::applicationIdentifier.toString(), QStringLiteral("3.1.0"), "3.1.0"));
    // The bundle is found from the path of a program inside it, so it has to be on disk before
    // locate() is called.
    updates.bundle = MainBundle::locate(bundle + QStringLiteral("/bin/stelvane"));
    ASSERT_TRUE(updates.bundle.has_value());
    const struct {
        const char* osRelease;
        std::optional<QString> message;
    } rows[] = {
        {"VERSION_ID=\"12\"\n",
            QStringLiteral("A newer Stelvane is out, but it needs a newer version of your system.")},
        {"VERSION_ID=\"13\"\n", std::nullopt},
    };
    // 3.2.0 is newer than the bundle's 3.1.0 in both rows, so only the system decides. Release 12
    // is below the required 13 and gives the message without an offer; release 13 meets the
    // minimum exactly and gives the offer without a message.
    platform.manifestAnswer = manifest("3.2.0", "13");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.osRelease);
        // Rewritten ahead of each build, so that the new container can't work with the release of
        // the row before.
        ASSERT_TRUE(test::writeFile(updates.osReleasePath, row.osRelease));
        const auto container = build();
        EXPECT_EQ(container->updates().currentVersion(), u"3.1.0");
        container->updates().check(true);
        scheduler.runDue();
        EXPECT_EQ(container->updates().message(), row.message);
        EXPECT_EQ(container->updates().available().has_value(), !row.message.has_value());
    }
}

// Runs the same failing installation with notifications on and off. The message in the window is
// expected both times; the setting decides only about the posted notification. The second row
// expects none although the first posted one, so the list of shown notifications has to start
// empty for each container.
TEST_F(UpdateWiringTest, AFailedAutomaticInstallationIsToldOnlyWhileNotificationsAreOn)
{
    platform.notifications = Notifications::server;
    platform.manifestAnswer = manifest("9.0");
    for (const bool notificationsOn : {true, false}) {
        SCOPED_TRACE(notificationsOn);
        const auto container = build();
        calibrate(*container, [&](AppSettings& s) {
            s.autoInstallUpdates = true;
            s.notificationsEnabled = notificationsOn;
            s.hasRequestedNotificationAuthorization = true;
        });
        container->start();
        settle();
        // Outside a bundle nothing can be replaced, so the version is marked at once.
        scheduler.advanceSeconds(20);
        EXPECT_EQ(container->updates().message(),
            QStringLiteral("Stelvane 9.0 couldn’t install by itself. Choose Download & Install."));
        settle();
        const auto posted = std::ranges::count_if(platform.notificationCentre->shown,
            [](const auto& shown) { return shown.content.threadIdentifier == u"stelvane.updateInstallFailed"; });
        EXPECT_EQ(posted, notificationsOn ? 1 : 0);
        // Both keys are in `defaults`, which outlives the container. Left there, the failed
        // version or the time of the last check could keep the second row from trying again.
        defaults.remove(UpdateChecker::failedAutoInstallVersionKey);
        defaults.remove(UpdateChecker::lastCheckedKey);
    }
}

// Three hours past the first check the update is known but hasn't been tried. Outside a bundle a
// try fails at once and records the version, so the missing key shows that none took place.
TEST_F(UpdateWiringTest, NothingInstallsByItselfWhileTheAppIsActive)
{
    platform.manifestAnswer = manifest("9.0");
    app.active = true;
    const auto container = build();
    calibrate(*container, [](AppSettings& s) { s.autoInstallUpdates = true; });
    container->start();
    scheduler.advanceSeconds(20 + 3 * 3600);
    EXPECT_EQ(container->updates().message(), std::nullopt);
    EXPECT_TRUE(container->updates().available().has_value());
    EXPECT_FALSE(defaults.contains(UpdateChecker::failedAutoInstallVersionKey));
}

// Both relaunches reach the program path taken at start-up; only the update's own one asks for
// the background.
TEST_F(UpdateWiringTest, RelaunchesStartTheProgramAgainInTheModeAskedFor)
{
    // Each row holds its relaunch as a callable, so that the checker's two modes and the account
    // pane's route go through the same expectations.
    const struct {
        const char* name;
        std::function<void(AppContainer&)> relaunch;
        QStringList arguments;
    } rows[] = {
        {"Restart Now", [](AppContainer& c) { c.updates().relaunch(); }, {}},
        {"after an installation by itself", [](AppContainer& c) { c.updates().relaunch(RelaunchMode::inBackground); },
            {QStringLiteral("--background")}},
        {"the Data pane's relaunch", [](AppContainer& c) { c.accountSync().relaunchApp(); }, {}},
    };
    const auto container = build();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One container serves all rows, so the record of the row before has to go; otherwise the
        // counts of one start and one quit would fail from the second row on.
        app.starts.clear();
        app.quits = 0;
        row.relaunch(*container);
        ASSERT_EQ(app.starts.size(), 1);
        EXPECT_EQ(app.starts[0].program, QStringLiteral("/usr/bin/stelvane"));
        EXPECT_EQ(app.starts[0].arguments, row.arguments);
        EXPECT_EQ(app.quits, 1);
    }
}

} // namespace
} // namespace stelvane
