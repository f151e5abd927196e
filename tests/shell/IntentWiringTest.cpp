/*
 * Joins the real intents to a real container and drives its session by intent alone. The intents
 * object outlives the container: it answers nothing before the container is built, works on its
 * session and history while it exists, and answers nothing again once it is destroyed.
 */
#include "app/engine/SnoozeController.h"
#include "app/shell/ShortcutIntents.h"
#include "tests/shell/ContainerFixture.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using test::settle;

class IntentWiringTest : public test::ContainerFixture {
protected:
    // Set here so that build(), which a test calls later, finds the pointer in place.
    IntentWiringTest() { intents = &shortcutIntents; }

    QString perform(ShortcutIntent intent)
    {
        const auto answer = shortcutIntents.perform(intent);
        // A missing answer becomes a text of its own, so a failed comparison shows it in words.
        return answer ? answer->sentence : QStringLiteral("(none)");
    }

    ShortcutIntents shortcutIntents{QDBusConnection(QString())};
};

TEST_F(IntentWiringTest, TheIntentsDriveTheContainersSessionAndReadItsHistoryWhileItLives)
{
    EXPECT_FALSE(shortcutIntents.perform(ShortcutIntent::todayScore).has_value());
    auto container = build();
    calibrate(*container);
    container->start();
    // Without a headset the start below would be refused.
    container->session().setHeadphonesConnected(true);

    EXPECT_EQ(perform(ShortcutIntent::todayScore),
        QStringLiteral("No score yet today. Start a session and it'll appear here."));
    EXPECT_EQ(perform(ShortcutIntent::startMonitoring), QStringLiteral("Posture monitoring started."));
    EXPECT_TRUE(container->session().isMonitoring());
    holdLevel(5);
    // A snooze holds the session paused: the engine starts no break.
    container->snooze().snooze(SnoozeController::Duration::oneHour, scheduler.now());
    EXPECT_EQ(perform(ShortcutIntent::takeBreak), QStringLiteral("Monitoring is already paused, so enjoy the break."));
    EXPECT_FALSE(container->session().isOnBreak());
    // The snooze has to be lifted first, and its effects settled, before the same intent can begin
    // a real break.
    container->snooze().resume();
    settle();
    EXPECT_EQ(perform(ShortcutIntent::takeBreak),
        QStringLiteral("Break started. Monitoring is paused \u2014 try the stretch in the tray, then click Done."));
    EXPECT_TRUE(container->session().isOnBreak());
    EXPECT_EQ(perform(ShortcutIntent::stopMonitoring), QStringLiteral("Posture monitoring stopped."));
    EXPECT_FALSE(container->session().isMonitoring());

    // Destroying the container must detach it from the intents, or the next call would reach a
    // session that no longer exists.
    container.reset();
    EXPECT_FALSE(shortcutIntents.perform(ShortcutIntent::stopMonitoring).has_value());
}

} // namespace
} // namespace stelvane
