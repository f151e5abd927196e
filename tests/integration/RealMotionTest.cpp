// The real head-motion path, end to end in this process: the program's own entry on a fresh
// profile, without the demo, over the private bus and sound server of scripts/test-env (whose
// default output is a plain speaker), with a head tracker played by a separate process that
// sends a recording's poses to the listener's UDP port, which another program holds at first.

#include "app/engine/MacSessionManager.h"
#include "app/model/PostureContext.h"
#include "app/screen_models/CalibrationViewModel.h"
#include "app/services/MotionProviding.h"
#include "app/services/OutputDeviceObserving.h"
#include "app/shell/AppContainer.h"
#include "app/shell/AppEntry.h"
#include "app/storage/SettingsStore.h"
#include "platform/motion/HeadphoneFrame.h"
#include "platform/motion/MotionRecording.h"
#include "tests/integration/AppProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QStringPrinter.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <numbers>

namespace stelvane {
namespace {

constexpr int waitLimitMs = 60'000;

// A level head for 10 s, 35 degrees down for 12 s, level again for 4 s; ten readings a second.
QByteArray dippingHead()
{
    QByteArray text = "# level 10 s, 35 degrees down 12 s, level 4 s\n";
    for (int i = 0; i < 260; ++i) {
        const double t = i / 10.0;
        const double down = t >= 10.0 && t < 22.0 ? 35.0 : 0.0;
        const double pitch = -down * std::numbers::pi / 180.0;
        text += formatRecordingLine(
            DeviceMotion{.attitude = {.pitch = pitch}, .gravity = gravityForAttitude(pitch, 0.0), .timestamp = t});
    }
    return text;
}

QString commandOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, test::appStartLimitMs)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// `stelvane --intent WORD`, answered by this process while the loop turns.
QString askIntent(const QString& word)
{
    return commandOutput(test::appPath(), {QStringLiteral("--intent"), word});
}

// The tracker: the recording's poses sent to `port` at their own pace, round and round.
class Tracker {
public:
    Tracker(quint16 port, const QString& recording)
    {
        m_process.start(QStringLiteral(STELVANE_BINARY_DIR "/tests/integration/stelvane_test_motion_sender"),
            {QString::number(port), recording, QStringLiteral("--loop")});
    }
    ~Tracker() { stop(); }
    bool isRunning() { return m_process.waitForStarted(test::appStartLimitMs); }
    void stop()
    {
        m_process.kill();
        m_process.waitForFinished(test::appExitLimitMs);
    }

private:
    QProcess m_process;
};

struct Outcome {
    bool finished = false;
};

// Another program holds the tracker's port while the app starts: the app says so, and takes the
// port once it is free, without a restart.
void waitOutABusyPort(AppContainer& app, test::PortHolder& holder)
{
    const QString busy
        = QStringLiteral("Can't listen for a head tracker on 127.0.0.1:%1. Is another program using the port?")
              .arg(holder.port());
    EXPECT_EQ(app.motion().availability(), MotionAvailability::unsupported);
    EXPECT_EQ(app.session().connectionState(), AppConnectionState::error(busy));
    CalibrationViewModel& calibration = app.calibration();
    calibration.begin();
    EXPECT_EQ(calibration.guidanceText(), busy);

    holder.release();
    // The open calibration screen takes the port's release up by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calibration.holdsMotion(); }, waitLimitMs));
    EXPECT_TRUE(calibration.guidanceText().value_or(QString()).startsWith(QStringLiteral("Start a head tracker")));
    calibration.end();
    EXPECT_EQ(app.session().connectionState(), AppConnectionState::disconnected());
}

void runSession(AppContainer& app, quint16 port, const QString& recording, Outcome& outcome)
{
    MacSessionManager& session = app.session();
    OutputDeviceObserving& headset = app.devices();
    // Nothing sends yet: the headset is away, whatever the sound output is.
    EXPECT_FALSE(headset.isHeadphonesConnected());
    EXPECT_EQ(session.connectionState().kind(), AppConnectionState::Case::disconnected);

    Tracker tracker(port, recording);
    ASSERT_TRUE(tracker.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return headset.isHeadphonesConnected(); }, waitLimitMs));
    EXPECT_TRUE(session.headphonesConnected());
    EXPECT_EQ(headset.outputDeviceName(), QStringLiteral("Head tracker on 127.0.0.1:%1").arg(port));
    EXPECT_EQ(askIntent(QStringLiteral("start")), QStringLiteral("Open Stelvane and calibrate your posture first.\n"));

    // Calibrates on the level start, as the calibration screen does.
    CalibrationViewModel& calibration = app.calibration();
    calibration.begin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calibration.currentPitch().has_value(); }, waitLimitMs));
    calibration.startCapture(PostureContext::upright);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return calibration.phase() != CalibrationViewModel::Phase::capturing; }, waitLimitMs));
    ASSERT_EQ(calibration.phase(), CalibrationViewModel::Phase::success)
        << calibration.failureMessage().value_or(QString()).toStdString();
    calibration.end();
    ASSERT_TRUE(app.settingsStore().settings().isCalibrated());

    // Started from outside; the head goes down and the session nudges.
    EXPECT_EQ(askIntent(QStringLiteral("start")), QStringLiteral("Posture monitoring started.\n"));
    ASSERT_TRUE(session.isMonitoring());
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.warningCount() > 0; }, waitLimitMs));
    EXPECT_EQ(askIntent(QStringLiteral("stop")), QStringLiteral("Posture monitoring stopped.\n"));
    EXPECT_FALSE(session.isMonitoring());

    // The tracker stops mid-session: after its silence the headset is gone, the session waits
    // out the grace period and then ends, saved.
    EXPECT_EQ(askIntent(QStringLiteral("start")), QStringLiteral("Posture monitoring started.\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.elapsed() >= 2.0; }, waitLimitMs));
    tracker.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !headset.isHeadphonesConnected(); }, waitLimitMs));
    EXPECT_TRUE(session.isMonitoring()) << "the grace period keeps the session";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.isMonitoring(); }, waitLimitMs));
    EXPECT_EQ(session.connectionState().kind(), AppConnectionState::Case::disconnected);
    outcome.finished = true;
}

TEST(RealMotionTest, FromAFreshProfileAndABusyPortToSavedSessionsWithATracker)
{
    STELVANE_REQUIRE_TEST_ENV();
    // The sound output is a plain speaker: it gates nothing.
    EXPECT_EQ(commandOutput(QStringLiteral("pactl"), {QStringLiteral("get-default-sink")}).trimmed(),
        QStringLiteral("speakers"));

    // This process is the program, on a profile of its own that checks for no update.
    const test::AppFolders folders;
    const QProcessEnvironment environment = folders.environment();
    for (const char* name :
        {"TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XCODE_RUNNING_FOR_PREVIEWS"}) {
        qputenv(name, environment.value(QString::fromLatin1(name)).toLocal8Bit());
    }
    qunsetenv("XCTestConfigurationFilePath");
    const QString recording = QDir(folders.tmp).filePath(QStringLiteral("dipping-head.txt"));
    {
        QFile file(recording);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(dippingHead());
    }

    // Another program has the tracker's port as the app starts.
    test::PortHolder holder;
    const quint16 port = holder.port();
    ASSERT_NE(port, 0);
    const test::LogCapture log;
    Outcome outcome;
    const int exitCode = runApplication(*qApp, {test::appPath(), QStringLiteral("--motion-udp"), QString::number(port)},
        QProcessEnvironment::systemEnvironment(), {.started = [&](AppContainer& app) {
            waitOutABusyPort(app, holder);
            if (!::testing::Test::HasFatalFailure()) {
                runSession(app, port, recording, outcome);
            }
            QCoreApplication::quit();
        }});
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(outcome.finished);
    // The log names what happened to the tracker, as the screens do.
    EXPECT_TRUE(
        log.contains(QStringLiteral("Motion can't start: the head-tracker port 127.0.0.1:%1 is in use").arg(port)));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Session stopped: the head tracker on 127.0.0.1:%1 stopped sending and didn't resume within 6 s")
            .arg(port)));

    const QString store = folders.storePath();
    EXPECT_EQ(test::askStore(store, QStringLiteral("SELECT COUNT(*) FROM ZPOSTURESESSION")), QStringLiteral("2"));
    EXPECT_NE(
        test::askStore(store, QStringLiteral("SELECT MAX(ZWARNINGCOUNT) FROM ZPOSTURESESSION")), QStringLiteral("0"));
}

} // namespace
} // namespace stelvane
