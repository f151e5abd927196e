/*
 * Checks when the monitor believes that a tray host exists: a watcher must own its name on the
 * session bus, and Qt must also say that a tray is available. The tests play the watcher from a
 * second bus connection and stand in for Qt with a callback that counts its calls, so they can
 * tell both what was answered and how often it was asked.
 */
#include "app/shell/TrayHostMonitor.h"
#include "tests/support/Environment.h"

#include <QDBusConnection>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

class TrayHostMonitorTest : public ::testing::Test {
protected:
    void SetUp() override { STELVANE_REQUIRE_SERVICE(QDBusConnection::sessionBus().isConnected(), "the session bus"); }

    void TearDown() override
    {
        // Released at once, so the next test starts without a watcher.
        watcherBus().unregisterService(TrayHostMonitor::watcherName());
        QDBusConnection::disconnectFromBus(watcherConnection);
    }

    // Qt hands back the existing connection when the name is already in use, so each call within a
    // test reaches the same one. That matters because a bus name can be released only by the
    // connection that owns it.
    static QDBusConnection watcherBus()
    {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, watcherConnection);
    }

    TrayHostMonitor::TrayAnswer countingAnswer(bool answer)
    {
        return [this, answer] {
            ++asked;
            return answer;
        };
    }

    static inline const QString watcherConnection = QStringLiteral("tray-watcher");
    int asked = 0;
};

TEST_F(TrayHostMonitorTest, QtIsAskedOnceAndOnlyAfterAWatcherOwnsItsName)
{
    TrayHostMonitor monitor(QDBusConnection::sessionBus(), countingAnswer(true));
    QSignalSpy changes(&monitor, &TrayHostMonitor::hasHostChanged);
    EXPECT_FALSE(monitor.hasHost());
    EXPECT_EQ(asked, 0);

    ASSERT_TRUE(watcherBus().registerService(TrayHostMonitor::watcherName()));
    ASSERT_TRUE(changes.wait(10000));
    EXPECT_TRUE(monitor.hasHost());
    // Taking the signal out empties the spy, so the next take reads the loss of the watcher and
    // not this arrival.
    EXPECT_EQ(changes.takeFirst().value(0).toBool(), true);
    EXPECT_EQ(asked, 1);

    ASSERT_TRUE(watcherBus().unregisterService(TrayHostMonitor::watcherName()));
    ASSERT_TRUE(changes.wait(10000));
    EXPECT_FALSE(monitor.hasHost());
    EXPECT_EQ(changes.takeFirst().value(0).toBool(), false);

    // Qt's answer holds for the whole process, so a returning watcher is not asked about.
    ASSERT_TRUE(watcherBus().registerService(TrayHostMonitor::watcherName()));
    ASSERT_TRUE(changes.wait(10000));
    EXPECT_TRUE(monitor.hasHost());
    EXPECT_EQ(asked, 1);
}

TEST_F(TrayHostMonitorTest, AWatcherAlreadyThereIsAnsweredAtOnceAndQtCanStillSayNo)
{
    ASSERT_TRUE(watcherBus().registerService(TrayHostMonitor::watcherName()));
    TrayHostMonitor monitor(QDBusConnection::sessionBus(), countingAnswer(false));
    // The question is put during construction, with no event loop run in between. The watcher is
    // there, so it is Qt's no that decides.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(monitor.hasHost());
}

TEST(TrayHostMonitorWithoutBus, HasNoHostAndNeverAsksQt)
{
    int asked = 0;
    // No connection was ever opened under this name, so the object is a disconnected one.
    TrayHostMonitor monitor(QDBusConnection(QStringLiteral("stelvane-no-bus")), [&asked] {
        ++asked;
        return true;
    });
    EXPECT_FALSE(monitor.hasHost());
    EXPECT_EQ(asked, 0);
}

} // namespace
