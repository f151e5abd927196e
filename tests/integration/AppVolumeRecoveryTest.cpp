#include "app/foundation/SettingsFileDefaults.h"
#include "app/services/SystemVolumeDimmer.h"
#include "tests/integration/AppProcess.h"
#include "tests/support/SoundServer.h"

#include <QTest>

#include <gtest/gtest.h>

// The launch-time replay of volume records, through the real program and sound server.
namespace stelvane {
namespace {

using test::sinkVolumePercent;

const QString phones = QStringLiteral("bthp");

class AppVolumeRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        STELVANE_REQUIRE_TEST_ENV();
        STELVANE_REQUIRE_SERVICE(test::soundServerRuns(), "a PulseAudio server");
        ASSERT_TRUE(test::useHeadphonesAt(QStringLiteral("80%")));
    }

    void TearDown() override { test::restoreDefaultOutput(); }
};

TEST_F(AppVolumeRecoveryTest, StartingPutsBackAVolumeACrashLeftDipped)
{
    test::AppFolders folders;
    const QProcessEnvironment environment = folders.environment();

    // A run killed in the middle of a dip, as the volume-dip crash test leaves it.
    QProcess dipping;
    dipping.setProcessEnvironment(environment);
    dipping.start(QStringLiteral(STELVANE_BINARY_DIR "/tests/integration/volume_dip_child"),
        {QStringLiteral("dip"), QStringLiteral("3600")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dipping.canReadLine() || dipping.state() == QProcess::NotRunning; }, test::appStartLimitMs));
    ASSERT_EQ(dipping.readLine().trimmed(), "held") << dipping.readAllStandardError().toStdString();
    dipping.kill();
    ASSERT_TRUE(dipping.waitForFinished(test::appExitLimitMs));
    ASSERT_EQ(sinkVolumePercent(phones), 28);

    const QString defaultsPath
        = SettingsFileDefaults::pathForSuite(folders.config, QStringLiteral("global.orrowin.stelvane.mac"));
    const QString key = QString::fromLatin1(SystemVolumeDimmer::pendingRestoresKey);
    // Only read while the app runs: a writer of the same file would take the app's
    // unfinished write for a leftover and remove it.
    const auto stored = [&defaultsPath, &key] {
        return SettingsFileDefaults(defaultsPath, SettingsFileDefaults::Access::readOnly).contains(key);
    };
    ASSERT_TRUE(stored());

    test::AppProcess app(environment);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForStarted()) << app.output().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return sinkVolumePercent(phones) == 80; }, test::appStartLimitMs))
        << app.output().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stored(); }, test::appStartLimitMs));

    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.output().toStdString();
}

} // namespace
} // namespace stelvane
