/*
 * Plays the desktop's side of the tray against the running app: a watcher accepts the item's
 * registration, and a host reads its properties, follows its signals and clicks its menu. Settings
 * are written to the app's file before it starts, which decides whether it lives in the tray or
 * opens a window. The wait for a tray host is set per test through the environment: long for a
 * late watcher, short for none, zero when one is already there. Results are read from the tooltip,
 * the printed lines and, after the exit, the store.
 */
#include "app/foundation/SettingsFileDefaults.h"
#include "app/storage/SettingsStore.h"
#include "tests/integration/AppProcess.h"
#include "tests/support/CalibratedSettings.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TestStatusNotifierHost.h"
#include "tests/support/TestStatusNotifierWatcher.h"

#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// The real program's tray on the X server and session bus of scripts/test-env: a watcher that
// comes late, none at all, and a session started and the program quit through the tray menu.
namespace stelvane {
namespace {

using test::AppFolders;
using test::AppProcess;

// Calibrated and onboarded, living in the tray or not.
void storeSettings(const AppFolders& folders, bool menuBarOnly)
{
    // The path is built from the same config folder and suite name that the app uses, so the child
    // finds these values at its start.
    SettingsFileDefaults defaults(
        SettingsFileDefaults::pathForSuite(folders.config, QStringLiteral("global.orrowin.stelvane.mac")));
    AppSettings settings = test::calibratedSettings();
    settings.hasCompletedOnboarding = true;
    settings.menuBarOnlyMode = menuBarOnly;
    // The recording is a headset from the start; the session starts from the menu instead.
    settings.autoStartOnConnect = false;
    SettingsStore(defaults).setSettings(settings);
    // Forces the values onto the disk now. The child is a separate process and sees only what the
    // file holds.
    ASSERT_TRUE(defaults.sync());
}

// A test host on xcb (only xcb asks the bus for a tray host) that waits `trayWaitMs` for one.
QProcessEnvironment trayEnvironment(const AppFolders& folders, int trayWaitMs)
{
    QProcessEnvironment environment = folders.testHostEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("STELVANE_TRAY_HOST_WAIT_MS"), QString::number(trayWaitMs));
    return environment;
}

// The spoken title as the host reads it from the item's ToolTip.
QString toolTipTitle(test::TestStatusNotifierHost& host, const QString& item)
{
    const auto properties = host.itemProperties(item);
    // An item that does not answer and one without a readable tooltip both give an empty title,
    // which a waiting caller simply reads again.
    const auto toolTip = properties ? test::trayToolTip(properties->value(QStringLiteral("ToolTip"))) : std::nullopt;
    return toolTip ? toolTip->title : QString();
}

// The tooltip's title, read again at each NewToolTip until `accept` takes it or the limit passed.
QString waitForTitle(test::TestStatusNotifierHost& host, const QString& item, QSignalSpy& toolTips,
    const std::function<bool(const QString&)>& accept)
{
    QElapsedTimer timer;
    timer.start();
    // The title is read before any waiting, because the change may have come before this call.
    QString title = toolTipTitle(host, item);
    while (!accept(title) && !timer.hasExpired(test::appStartLimitMs)) {
        // A signal that has already arrived skips the wait. Otherwise the wait lasts at most a
        // second, and the title is then read again even without a signal.
        if (toolTips.isEmpty()) {
            toolTips.wait(1000);
        }
        // Cleared before the read, not after: a change that arrives during the read stays in the
        // spy and leads to another round.
        toolTips.clear();
        title = toolTipTitle(host, item);
    }
    // After the limit this is simply the last title read, accepted or not, so callers have to test
    // it again.
    return title;
}

// The label has to match exactly. -1 stands for no such entry, and the callers check for it before
// they click.
int entryId(const QList<test::TrayMenuEntry>& entries, const QString& label)
{
    for (const auto& entry : entries) {
        if (entry.label == label) {
            return entry.id;
        }
    }
    return -1;
}

TEST(AppTrayTest, InTheTrayModeAWatcherThatComesWithinTheWaitGetsTheItemAndNoWindowOpens)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    storeSettings(folders, true);
    AppProcess app(trayEnvironment(folders, 20'000));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput("Waiting up to")) << app.output().toStdString();
    // Leaves the app without a watcher for two of its twenty seconds, so the one below is late but
    // still within the wait.
    QTest::qWait(2000);

    test::TestStatusNotifierWatcher watcher(QStringLiteral("late-watcher"));
    ASSERT_TRUE(watcher.isRegistered());
    ASSERT_TRUE(watcher.waitForRegistrations(1, test::appStartLimitMs)) << app.output().toStdString();
    test::TestStatusNotifierHost host(QStringLiteral("late-host"));
    // Traces the registered bus name back to a process, which shows that the item is this app's
    // and not another program's.
    EXPECT_EQ(host.processOf(watcher.registrations().first().service), app.processId());
    ASSERT_TRUE(app.waitForOutput("Tray icon shown")) << app.output().toStdString();

    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.output().toStdString();
    EXPECT_FALSE(app.output().contains("Opening the main window")) << app.output().toStdString();
}

TEST(AppTrayTest, InTheTrayModeWithoutAWatcherTheMainWindowOpensWhenTheWaitEnds)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    storeSettings(folders, true);
    AppProcess app(trayEnvironment(folders, 2000));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput("Main window painted: Stelvane")) << app.output().toStdString();
    const QByteArray& output = app.output();
    const qsizetype waitEnded = output.indexOf("No tray host came");
    ASSERT_GE(waitEnded, 0) << output.toStdString();
    // Positions in the output give the order: the wait has to end before the window opens. A
    // missing opening line has position -1 and fails here as well.
    EXPECT_LT(waitEnded, output.indexOf("Opening the main window")) << output.toStdString();
    EXPECT_FALSE(output.contains("Tray icon shown"));

    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.output().toStdString();
}

TEST(AppTrayTest, ASessionStartedFromTheTrayMenuShowsInTheTooltipAndQuitSavesIt)
{
    STELVANE_REQUIRE_TEST_ENV();
    test::TestStatusNotifierWatcher watcher(QStringLiteral("app-watcher"));
    ASSERT_TRUE(watcher.isRegistered());
    test::TestStatusNotifierHost host(QStringLiteral("app-host"));
    AppFolders folders;
    storeSettings(folders, false);
    // The watcher and host are already on the bus, so no waiting time is needed.
    AppProcess app(trayEnvironment(folders, 0));
    ASSERT_TRUE(app.start({QStringLiteral("--motion-replay"), QStringLiteral(STELVANE_TEST_DATA "/motion-dips.txt"),
        QStringLiteral("--motion-replay-loop")}));
    ASSERT_TRUE(watcher.waitForRegistrations(1, test::appStartLimitMs)) << app.output().toStdString();
    const QString item = watcher.registrations().first().service;
    EXPECT_EQ(host.processOf(item), app.processId());

    const auto properties = host.itemProperties(item);
    ASSERT_TRUE(properties.has_value());
    EXPECT_EQ(properties->value(QStringLiteral("Title")).toString(), QStringLiteral("Stelvane"));
    EXPECT_EQ(toolTipTitle(host, item), QStringLiteral("Stelvane \u2014 not monitoring"));
    const QString menu = properties->value(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    const QList<test::TrayMenuEntry> entries = host.menuEntries(item, menu);
    const int start = entryId(entries, QStringLiteral("Start Monitoring"));
    const int quit = entryId(entries, QStringLiteral("Quit"));
    ASSERT_GE(start, 0);
    ASSERT_GE(quit, 0);

    // Has to come before the click, so that the tooltip changes it causes are reported to the host
    // and reach the spy.
    ASSERT_TRUE(host.follow(item));
    QSignalSpy toolTips(&host, &test::TestStatusNotifierHost::newToolTip);
    ASSERT_EQ(host.click(item, menu, start).type(), QDBusMessage::ReplyMessage);
    // The idle title has the same beginning, so the ending decides: `Stelvane — not monitoring` is
    // refused, and another text after the dash is accepted.
    const auto monitoring = [](const QString& title) {
        return title.startsWith(QStringLiteral("Stelvane \u2014 ")) && !title.endsWith(u"not monitoring");
    };
    const QString level = waitForTitle(host, item, toolTips, monitoring);
    EXPECT_TRUE(monitoring(level)) << level.toStdString() << app.output().toStdString();
    ASSERT_TRUE(app.waitForOutput("Session started")) << app.output().toStdString();
    // The recording's head dips 32 degrees at 10 s: the title follows the samples.
    const QString dipped = waitForTitle(host, item, toolTips, [&](const QString& title) { return title != level; });
    EXPECT_NE(dipped, level);
    // The wait above takes any different title, even an empty one or the idle one. This check
    // makes sure that the session was still running.
    EXPECT_TRUE(monitoring(dipped)) << dipped.toStdString() << app.output().toStdString();

    ASSERT_EQ(host.click(item, menu, quit).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(app.waitForExit()) << app.output().toStdString();
    EXPECT_TRUE(app.exitedCleanly()) << app.output().toStdString();

    const QString store = folders.testHostStore();
    ASSERT_FALSE(store.isEmpty());
    // Asked after the exit, when the app has finished writing. One row means that quitting in the
    // middle of a session saved it, and saved it once.
    EXPECT_EQ(test::askStore(store, QStringLiteral("SELECT COUNT(*) FROM ZPOSTURESESSION")), QStringLiteral("1"));
}

} // namespace
} // namespace stelvane
