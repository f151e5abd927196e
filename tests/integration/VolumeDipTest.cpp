#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/SettingsFileDefaults.h"
#include "tests/support/AudioStack.h"
#include "tests/support/Environment.h"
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

// Each look at the sink starts pactl, which can take seconds on a loaded machine: holds are long
// enough to be seen between two looks, and deadlines are generous.
constexpr double observableHold = 6.0;

bool volumeBecomes(int percent, int timeoutMs)
{
    return QTest::qWaitFor([percent] { return sinkVolumePercent(phones) == percent; }, timeoutMs);
}

class VolumeDipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        STELVANE_REQUIRE_SERVICE(test::soundServerRuns(), "a PulseAudio server");
        ASSERT_EQ(pactl({QStringLiteral("set-default-sink"), phones}).exitCode, 0);
        ASSERT_EQ(pactl({QStringLiteral("set-sink-volume"), phones, QStringLiteral("80%")}).exitCode, 0);
    }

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
    const auto dimmer = stack.makeDimmer();

    dimmer->dip(observableHold);
    EXPECT_TRUE(volumeBecomes(28, 6000));
    EXPECT_TRUE(defaults.contains(restoresKey));
    EXPECT_TRUE(volumeBecomes(80, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !defaults.contains(restoresKey); }, 5000));
}

TEST_F(VolumeDipTest, ABoostedVolumeComesBackBoosted)
{
    ASSERT_EQ(pactl({QStringLiteral("set-sink-volume"), phones, QStringLiteral("130%")}).exitCode, 0);
    MemoryDefaults defaults;
    test::AudioStack stack(defaults);
    ASSERT_TRUE(stack.waitUntilConnected());
    const auto dimmer = stack.makeDimmer();

    dimmer->dip(observableHold);
    // 35 % of 130 % is 45.5 %: pactl may show either neighbour.
    const auto dipped = [] {
        const auto percent = sinkVolumePercent(phones);
        return percent == 45 || percent == 46;
    };
    EXPECT_TRUE(QTest::qWaitFor(dipped, 6000));
    EXPECT_TRUE(volumeBecomes(130, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !defaults.contains(restoresKey); }, 5000));

    dimmer->dip(60.0);
    EXPECT_TRUE(QTest::qWaitFor(dipped, 6000));
    dimmer->restoreNow();
    EXPECT_EQ(sinkVolumePercent(phones), 130);
}

TEST_F(VolumeDipTest, NextStartRestoresAVolumeLeftDippedByACrash)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const QString child = QStringLiteral(STELVANE_BINARY_DIR "/tests/integration/volume_dip_child");

    QProcess dipping;
    dipping.setProcessEnvironment(environment);
    dipping.start(child, {QStringLiteral("dip"), QStringLiteral("30")});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dipping.canReadLine() || dipping.state() == QProcess::NotRunning; }, 15000));
    ASSERT_EQ(dipping.readLine().trimmed(), "held") << dipping.readAllStandardError().toStdString();
    EXPECT_EQ(sinkVolumePercent(phones), 28);

    dipping.kill();
    ASSERT_TRUE(dipping.waitForFinished(5000));
    EXPECT_EQ(dipping.exitStatus(), QProcess::CrashExit);
    QTest::qWait(200);
    EXPECT_EQ(sinkVolumePercent(phones), 28);
    const QString defaultsPath
        = SettingsFileDefaults::pathForSuite(config.path(), QStringLiteral("global.orrowin.stelvane.mac"));
    EXPECT_TRUE(SettingsFileDefaults(defaultsPath).contains(restoresKey));

    QProcess starting;
    starting.setProcessEnvironment(environment);
    starting.start(child, {QStringLiteral("start")});
    ASSERT_TRUE(starting.waitForFinished(20000));
    EXPECT_EQ(starting.exitCode(), 0) << starting.readAllStandardError().toStdString();
    EXPECT_EQ(sinkVolumePercent(phones), 80);
    EXPECT_FALSE(SettingsFileDefaults(defaultsPath).contains(restoresKey));
}

} // namespace
} // namespace stelvane
