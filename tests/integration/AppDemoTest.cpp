#include "app/foundation/SettingsFileDefaults.h"
#include "app/services/LoginItemControlling.h"
#include "app/services/NotificationProviding.h"
#include "app/shell/AppContainer.h"
#include "app/shell/AppEntry.h"
#include "app/shell/ExternalUrlOpener.h"
#include "app/storage/SettingsStore.h"
#include "tests/integration/AppProcess.h"
#include "tests/support/CalibratedSettings.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/RecordingProgram.h"

#include <QApplication>
#include <QFile>
#include <QUrl>

#include <array>
#include <functional>
#include <optional>
#include <utility>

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

// Gives this process the values `environment` has for `names` (unset where it has none) and
// puts back its own when it goes.
class ProcessVariables {
public:
    ProcessVariables(const QProcessEnvironment& environment, const QStringList& names)
    {
        for (const QString& name : names) {
            const QByteArray key = name.toLocal8Bit();
            m_saved.append({key,
                qEnvironmentVariableIsSet(key.constData()) ? std::optional<QByteArray>(qgetenv(key.constData()))
                                                           : std::nullopt});
            set(key, environment.contains(name) ? std::optional(environment.value(name).toLocal8Bit()) : std::nullopt);
        }
    }
    ~ProcessVariables()
    {
        for (const auto& [key, value] : m_saved) {
            set(key, value);
        }
    }
    ProcessVariables(const ProcessVariables&) = delete;
    ProcessVariables& operator=(const ProcessVariables&) = delete;

private:
    static void set(const QByteArray& key, const std::optional<QByteArray>& value)
    {
        if (value) {
            qputenv(key.constData(), *value);
        } else {
            qunsetenv(key.constData());
        }
    }

    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// The demo run in this process, entered as main enters it: the programs it starts for the user
// (the browser for a link, a file manager for the autostart folder, the desktop's notification
// settings) get the environment it was started with, so they find the user's own default
// applications and profiles, while the demo's own files go to its profile.
TEST(AppDemoTest, TheProgramsTheDemoStartsGetTheEnvironmentItWasStartedWith)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    const QString bin = QDir(folders.root.path()).filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    test::RecordingProgram opener(bin, QStringLiteral("xdg-open"));
    test::RecordingProgram notificationSettings(bin, QStringLiteral("gnome-control-center"));
    ASSERT_TRUE(opener.isReady() && notificationSettings.isReady());
    QProcessEnvironment user = folders.environment();
    user.insert(QStringLiteral("PATH"), bin + u':' + user.value(QStringLiteral("PATH")));
    user.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    const ProcessVariables variables(user,
        {QStringLiteral("TMPDIR"), QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
            QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_STATE_HOME"), QStringLiteral("PATH"),
            QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("XCODE_RUNNING_FOR_PREVIEWS"),
            QStringLiteral("XCTestConfigurationFilePath")});

    const QProcessEnvironment launchEnvironment = QProcessEnvironment::systemEnvironment();
    QByteArray program = QFile::encodeName(test::appPath());
    QByteArray demoOption = "--demo";
    std::array<char*, 3> argv{program.data(), demoOption.data(), nullptr};
    ASSERT_EQ(enterDemoProfile(2, argv.data()), std::nullopt);
    ASSERT_EQ(qEnvironmentVariable("XDG_CONFIG_HOME"), folders.demoConfig());

    // The demo's recording lies in the program's bundle, not beside this test: the demo runs
    // here without its headset, which nothing below needs.
    std::optional<test::ProgramStart> link;
    std::optional<test::ProgramStart> folder;
    std::optional<test::ProgramStart> settings;
    const int exitCode = runApplication(*qApp,
        {test::appPath(), QStringLiteral("--demo"), QStringLiteral("--background")}, launchEnvironment,
        {.started = [&](AppContainer& app) {
            EXPECT_TRUE(app.urlOpener().open(QUrl(QStringLiteral("https://orrowin.global/products/stelvane/help/"))));
            link = opener.waitForStart();
            app.loginItem().openSystemSettings();
            folder = opener.waitForStart();
            EXPECT_TRUE(app.notifications().canOpenNotificationSettings());
            app.notifications().openNotificationSettings();
            settings = notificationSettings.waitForStart();
            QCoreApplication::quit();
        }});
    EXPECT_EQ(exitCode, 0);

    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->arguments, QStringList{QStringLiteral("https://orrowin.global/products/stelvane/help/")});
    // The entry that launch at login writes in the demo lies in the demo's own folder.
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->arguments,
        QStringList{QUrl::fromLocalFile(QDir(folders.demoConfig()).filePath(QStringLiteral("autostart")))
                .toString(QUrl::FullyEncoded)});
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->arguments, QStringList{QStringLiteral("notifications")});
    for (const auto& started : {*link, *folder, *settings}) {
        for (const QString& name :
            {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"), QStringLiteral("XDG_CACHE_HOME")}) {
            EXPECT_EQ(started.environment.value(name), user.value(name))
                << started.program.toStdString() << " " << name.toStdString();
        }
    }

    EXPECT_TRUE(QFile::exists(settingsPath(folders.demoConfig())));
    EXPECT_FALSE(QFile::exists(settingsPath(folders.config)));
    EXPECT_TRUE(QFile::exists(folders.demoStorePath()));
    EXPECT_FALSE(QFile::exists(folders.storePath()));
}

} // namespace
} // namespace stelvane
