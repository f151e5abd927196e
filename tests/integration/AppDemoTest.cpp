#include "app/foundation/SettingsFileDefaults.h"
#include "app/storage/SettingsStore.h"
#include "tests/integration/AppProcess.h"
#include "tests/support/CalibratedSettings.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using test::AppFolders;
using test::AppProcess;
using test::askStore;

const QStringList demoArguments{
    QStringLiteral("--demo"), QStringLiteral("--motion-replay-speed"), QStringLiteral("20")};
// How long one pass of the demo recording lasts on its own clock.
constexpr double recordingSpanSeconds = 180.0;

const QString appIdentifier = QStringLiteral("global.orrowin.stelvane.mac");

QString settingsPath(const QString& configFolder)
{
    return SettingsFileDefaults::pathForSuite(configFolder, appIdentifier);
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AppDemoTest, AFreshProfilePlaysTheLoopIntoASavedSessionWithNudges)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    AppProcess app(folders.testHostEnvironment());
    ASSERT_TRUE(app.start(demoArguments));
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Main window painted: Stelvane \u2014 demo feed").toUtf8()))
        << app.output().toStdString();
    ASSERT_TRUE(app.waitForOutput("Session started")) << app.output().toStdString();
    // The third pass begins only once the second was played in full.
    ASSERT_TRUE(app.waitForOutput("Motion recording looped: pass 3")) << app.output().toStdString();
    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.output().toStdString();

    const QByteArray& output = app.output();
    EXPECT_TRUE(output.contains("Demo profile stored as onboarded and calibrated"));
    EXPECT_FALSE(output.contains("Opening the onboarding window")) << output.toStdString();
    // Started by the demo headset's arrival, with nobody pressing start.
    const qsizetype connected = output.indexOf("Headset connected: demo-motion.txt");
    ASSERT_GE(connected, 0) << output.toStdString();
    EXPECT_LT(connected, output.indexOf("Session started"));

    const QString store = folders.testHostStore();
    ASSERT_FALSE(store.isEmpty());
    const QStringList row = test::askStore(store,
        QStringLiteral("SELECT COUNT(*), MIN(ZWARNINGCOUNT), "
                       "MIN(ZGOODPOSTUREDURATION + ZPOORPOSTUREDURATION) FROM ZPOSTURESESSION"))
                                .split(u'|');
    ASSERT_EQ(row.size(), 3) << row.join(u'|').toStdString();
    EXPECT_EQ(row[0], QStringLiteral("1"));
    EXPECT_GT(row[1].toInt(), 0) << "no nudges";
    // More monitored time than one pass holds: the samples went on past the first loop.
    EXPECT_GT(row[2].toDouble(), recordingSpanSeconds);
}

TEST(AppDemoTest, SettingsThatSayNotCalibratedAreLeftAsTheyAre)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    std::optional<QByteArray> written;
    {
        SettingsFileDefaults defaults(settingsPath(folders.demoConfig()));
        SettingsStore(defaults).setSettings(AppSettings{});
        ASSERT_TRUE(defaults.sync());
        written = defaults.data(SettingsStore::settingsKey);
        ASSERT_TRUE(written.has_value());
    }

    AppProcess app(folders.testHostEnvironment());
    ASSERT_TRUE(app.start(demoArguments));
    ASSERT_TRUE(app.waitForOutput("Headset connected: demo-motion.txt")) << app.output().toStdString();
    // Not onboarded, so the welcome opens, as it would for anyone's first run.
    ASSERT_TRUE(app.waitForOutput("Opening the onboarding window")) << app.output().toStdString();
    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.output().toStdString();
    EXPECT_FALSE(app.output().contains("Demo profile stored"));
    EXPECT_FALSE(app.output().contains("Session started"));

    const SettingsFileDefaults after(settingsPath(folders.demoConfig()));
    EXPECT_EQ(after.data(SettingsStore::settingsKey), written);
    const auto settings = SettingsStore::load(after);
    ASSERT_TRUE(settings.has_value());
    EXPECT_FALSE(settings->isCalibrated());
    EXPECT_FALSE(settings->hasCompletedOnboarding);
}

// With no profile of its own to be had, the demo stops before it opens anything of the user's.
TEST(AppDemoTest, WithoutAProfileOfItsOwnTheDemoDoesNotStart)
{
    STELVANE_REQUIRE_TEST_ENV();
    const struct {
        const char* name;
        std::function<void(const AppFolders&, QProcessEnvironment&)> arrange;
    } rows[] = {
        {"a file where its folder goes",
            [](const AppFolders& folders, QProcessEnvironment&) {
                QFile file(QDir(folders.state).filePath(QStringLiteral("global.orrowin.stelvane.mac")));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }},
        {"no state folder and no home",
            [](const AppFolders&, QProcessEnvironment& environment) {
                environment.remove(QStringLiteral("XDG_STATE_HOME"));
                environment.remove(QStringLiteral("HOME"));
            }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AppFolders folders;
        QProcessEnvironment environment = folders.environment();
        row.arrange(folders, environment);
        AppProcess demo(environment);
        ASSERT_TRUE(demo.start({QStringLiteral("--demo")}));
        ASSERT_TRUE(demo.waitForExit());
        EXPECT_EQ(demo.exitCode(), 1);
        EXPECT_TRUE(demo.output().contains("The demo will not start: it has no profile of its own"))
            << demo.output().toStdString();
        EXPECT_TRUE(QDir(folders.config).isEmpty());
        EXPECT_TRUE(QDir(folders.data).isEmpty());
    }
}

// `stelvane --demo` started by hand, in the environment of the user's own running copy: it keeps
// to a profile of its own, so the user's store, settings and widget file stay the user's.
TEST(AppDemoTest, BesideTheUsersCopyTheDemoLeavesTheUsersProfileAlone)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    {
        SettingsFileDefaults defaults(settingsPath(folders.config));
        AppSettings settings = test::calibratedSettings();
        settings.hasCompletedOnboarding = true;
        SettingsStore(defaults).setSettings(settings);
        ASSERT_TRUE(defaults.sync());
    }
    const QString widgetFile = SettingsFileDefaults::pathForSuite(
        folders.config, QStringLiteral("T7Q4ZW2R9X.group.global.orrowin.stelvane.mac"));

    AppProcess user(folders.environment());
    ASSERT_TRUE(user.start({QStringLiteral("--motion-replay"),
        QStringLiteral(STELVANE_BINARY_DIR "/Stelvane.app/share/stelvane/demo-motion.txt"),
        QStringLiteral("--motion-replay-loop"), QStringLiteral("--motion-replay-speed"), QStringLiteral("20")}));
    ASSERT_TRUE(user.waitForOutput("Session started")) << user.output().toStdString();

    AppProcess demo(folders.environment());
    ASSERT_TRUE(demo.start(demoArguments));
    ASSERT_TRUE(demo.waitForOutput("Session started")) << demo.output().toStdString();
    ASSERT_TRUE(demo.waitForOutput("Motion recording looped: pass 2")) << demo.output().toStdString();

    // The user's copy ends first and writes its last word; the demo runs on after it.
    ASSERT_TRUE(user.terminate());
    EXPECT_TRUE(user.exitedCleanly()) << user.output().toStdString();
    const QByteArray settings = contentsOf(settingsPath(folders.config));
    const QByteArray widget = contentsOf(widgetFile);
    ASSERT_FALSE(settings.isEmpty());
    ASSERT_FALSE(widget.isEmpty());
    ASSERT_TRUE(demo.waitForOutput("Motion recording looped: pass 3")) << demo.output().toStdString();
    ASSERT_TRUE(demo.terminate());
    EXPECT_TRUE(demo.exitedCleanly()) << demo.output().toStdString();

    EXPECT_EQ(
        askStore(folders.storePath(), QStringLiteral("SELECT COUNT(*) FROM ZPOSTURESESSION")), QStringLiteral("1"));
    EXPECT_EQ(contentsOf(settingsPath(folders.config)), settings);
    EXPECT_EQ(contentsOf(widgetFile), widget);
    EXPECT_FALSE(QFile::exists(QDir(folders.config).filePath(QStringLiteral("autostart"))));
    // The demo's session went to its own store.
    EXPECT_EQ(
        askStore(folders.demoStorePath(), QStringLiteral("SELECT COUNT(*) FROM ZPOSTURESESSION")), QStringLiteral("1"));
    EXPECT_TRUE(demo.output().contains("Demo profile stored as onboarded and calibrated"));
}

} // namespace
} // namespace stelvane
