/*
 * Runs volume dips against a real PulseAudio sink and reads the results back through pactl. The
 * fixture makes that sink the default output at 80 % before each test. Two tests drive the dimmer
 * in this process, with a scheduler that keeps the dip open until the test releases it. The third
 * uses child processes that share a config folder, because there the pending restore has to
 * outlive a killed process.
 */
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/SettingsFileDefaults.h"
#include "tests/support/AudioStack.h"
#include "tests/support/Environment.h"
#include "tests/support/HeldScheduler.h"
#include "tests/support/SoundServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// The volume dip on the bluetooth-tagged null sink "bthp" of scripts/test-env.
namespace stelvane {
namespace {

using test::pactl;
using test::sinkVolumePercent;

const QString phones = QStringLiteral("bthp");
const QString restoresKey = QString::fromLatin1(SystemVolumeDimmer::pendingRestoresKey);

// Each look at the sink starts pactl, which can take seconds on a loaded machine: a dip's hold
// lasts until the test has seen the dipped volume and releases it, and the waits only guard a
// hang.
constexpr int hangGuardMs = 30000;

// Looks for an exact match while the event loop turns, so a dimmer in this process can go on
// working; gives false after 30 s.
bool volumeBecomes(int percent)
{
    return QTest::qWaitFor([percent] { return sinkVolumePercent(phones) == percent; }, hangGuardMs);
}

// Ends the hold of the dip in progress once the dimmer has begun it.
bool endHold(test::HeldScheduler& scheduler)
{
    if (!QTest::qWaitFor([&] { return scheduler.heldCount() == 1; }, hangGuardMs)) {
        return false;
    }
    scheduler.release();
    return true;
}

class VolumeDipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        STELVANE_REQUIRE_SERVICE(test::soundServerRuns(), "a PulseAudio server");
        ASSERT_EQ(pactl({QStringLiteral("set-default-sink"), phones}).exitCode, 0);
        ASSERT_EQ(pactl({QStringLiteral("set-sink-volume"), phones, QStringLiteral("80%")}).exitCode, 0);
    }

    // Runs after a failed assertion too, so later tests find the speakers as default output again,
    // which RealMotionTest checks for.
    void TearDown() override
    {
        pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")});
        pactl({QStringLiteral("set-sink-volume"), phones, QStringLiteral("100%")});
    }
};

TEST_F(VolumeDipTest, DipsTheHeadphonesAndPutsThemBack)
{
    MemoryDefaults defaults;
    test::AudioStack stack(defaults);
    ASSERT_TRUE(stack.waitUntilConnected());
    test::HeldScheduler scheduler(stack.scheduler);
    // Declared last, so it is destroyed before the scheduler, stack and defaults it was built on.
    SystemVolumeDimmer dimmer(stack.hal, defaults, scheduler);

    dimmer.dip(6.0);
    // 35 % of the 80 % from SetUp is 28 %.
    EXPECT_TRUE(volumeBecomes(28));
    EXPECT_TRUE(defaults.contains(restoresKey));
    ASSERT_TRUE(endHold(scheduler));
    EXPECT_TRUE(volumeBecomes(80));
    // The record may go only after the volume is back, so it gets a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !defaults.contains(restoresKey); }, hangGuardMs));
}

// Starts above 100 %, where a restore capped at full volume would show 100 instead of 130.
TEST_F(VolumeDipTest, ABoostedVolumeComesBackBoosted)
{
    ASSERT_EQ(pactl({QStringLiteral("set-sink-volume"), phones, QStringLiteral("130%")}).exitCode, 0);
    MemoryDefaults defaults;
    test::AudioStack stack(defaults);
    ASSERT_TRUE(stack.waitUntilConnected());
    test::HeldScheduler scheduler(stack.scheduler);
    SystemVolumeDimmer dimmer(stack.hal, defaults, scheduler);

    dimmer.dip(6.0);
    // 35 % of 130 % is 45.5 %: pactl may show either neighbour.
    const auto dipped = [] {
        const auto percent = sinkVolumePercent(phones);
        return percent == 45 || percent == 46;
    };
    EXPECT_TRUE(QTest::qWaitFor(dipped, hangGuardMs));
    ASSERT_TRUE(endHold(scheduler));
    EXPECT_TRUE(volumeBecomes(130));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !defaults.contains(restoresKey); }, hangGuardMs));

    dimmer.dip(60.0);
    EXPECT_TRUE(QTest::qWaitFor(dipped, hangGuardMs));
    // The second hold is never released, and the volume is read once without polling: it must be
    // back by the time this returns.
    dimmer.restoreNow();
    EXPECT_EQ(sinkVolumePercent(phones), 130);
}

TEST_F(VolumeDipTest, NextStartRestoresAVolumeLeftDippedByACrash)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both children get the same folder, so the second finds the record that the first one left.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const QString child = QStringLiteral(STELVANE_BINARY_DIR "/tests/integration/volume_dip_child");

    QProcess dipping;
    dipping.setProcessEnvironment(environment);
    // Held far longer than the test can take to kill it.
    dipping.start(child, {QStringLiteral("dip"), QStringLiteral("3600")});
    // Also ends when the child exits early, so a failed start shows its error output at once
    // instead of using up the limit.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dipping.canReadLine() || dipping.state() == QProcess::NotRunning; }, hangGuardMs));
    ASSERT_EQ(dipping.readLine().trimmed(), "held") << dipping.readAllStandardError().toStdString();
    EXPECT_EQ(sinkVolumePercent(phones), 28);

    // On Unix this is SIGKILL: the child gets no chance to restore the volume itself, which is why
    // 28 % still stands below.
    dipping.kill();
    ASSERT_TRUE(dipping.waitForFinished(hangGuardMs));
    EXPECT_EQ(dipping.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(sinkVolumePercent(phones), 28);
    const QString defaultsPath
        = SettingsFileDefaults::pathForSuite(config.path(), QStringLiteral("global.orrowin.stelvane.mac"));
    EXPECT_TRUE(SettingsFileDefaults(defaultsPath).contains(restoresKey));

    QProcess starting;
    starting.setProcessEnvironment(environment);
    starting.start(child, {QStringLiteral("start")});
    // The child itself waits up to 30 s for the record to clear, after connecting; the doubled
    // limit leaves it time to report failure through its exit code.
    ASSERT_TRUE(starting.waitForFinished(2 * hangGuardMs));
    EXPECT_EQ(starting.exitCode(), 0) << starting.readAllStandardError().toStdString();
    EXPECT_EQ(sinkVolumePercent(phones), 80);
    EXPECT_FALSE(SettingsFileDefaults(defaultsPath).contains(restoresKey));
}

} // namespace
} // namespace stelvane
