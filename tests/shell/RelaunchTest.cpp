/*
 * Checks a relaunch in two ways. The first test runs real processes: a child holds the instance,
 * asks for its own relaunch and lingers until its input is closed, and the new copy reports what
 * it found in a marker file. The second stays in this process and follows launch options through
 * relaunchArguments() and the Relauncher to a fake platform app, then parses the result again to
 * see that it means the same feed.
 */
#include "app/shell/LaunchOptions.h"
#include "app/shell/Relauncher.h"
#include "tests/shell/FakePlatformApp.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// An upper limit for each wait, not a delay: the waits return as soon as their condition holds.
constexpr int waitMs = 60'000;

// Ends the helper the old copy left behind, by its id, whatever the test's outcome.
struct HelperGuard {
    qint64 pid = 0;
    HelperGuard() = default;
    // A copy would signal the same id twice, and by the second time the system may have given that
    // id to another process.
    HelperGuard(const HelperGuard&) = delete;
    HelperGuard& operator=(const HelperGuard&) = delete;
    ~HelperGuard()
    {
        // Zero means no helper was reported. It must not reach kill(), which takes 0 as the
        // caller's whole process group and would end the test itself.
        if (pid > 0) {
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        }
    }
};

// The relaunch run for real (see RelaunchChild.cpp): the old copy holds the instance, relaunches,
// starts a helper that outlives it and stays until the test lets it end. The new copy is the
// same program reached through a link whose path a shell would split and expand, and gets the
// environment the old copy was started with, not the one the old copy gave itself since.
TEST(Relaunch, TheNewCopyStartsOnlyOnceTheOldIsGoneTakesTheInstanceAndKeepsTheMode)
{
    // The quotes, the space, the dollar sign and the semicolon would be split, expanded or run as
    // a second command if a shell ever read the path unquoted.
    const QStringList feed{QStringLiteral("--motion-replay"), QStringLiteral("/tmp/my \"day\"/$HOME; true.txt")};
    const struct {
        const char* name;
        const char* mode;
        QStringList launch;
        QStringList arguments;
    } rows[] = {
        {"in front", "front", {}, {}},
        {"in the background", "background", {}, {QStringLiteral("--background")}},
        {"with the feed it was started with", "background", feed, feed + QStringList{QStringLiteral("--background")}},
    };
    // Without a session bus the name below is left unset, and the child guards the instance by its
    // lock file alone.
    const bool bus = QDBusConnection::sessionBus().isConnected();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Stel vane \"it's\" $HOME"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString program = folder + QStringLiteral("/relaunched app; true");
        ASSERT_TRUE(QFile::link(QStringLiteral(RELAUNCH_CHILD), program));
        const QString marker = dir.filePath(QStringLiteral("marker"));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("RELAUNCH_MARKER"), marker);
        environment.insert(QStringLiteral("RELAUNCH_LOCK"), dir.filePath(QStringLiteral("instance.lock")));
        // Handed to the old copy, which then overwrites its own variable. The marker must show
        // this value, so the new copy cannot simply have inherited the changed environment.
        const QString config = dir.filePath(QStringLiteral("user's config"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        if (bus) {
            environment.insert(QStringLiteral("RELAUNCH_BUS_NAME"),
                QStringLiteral("global.orrowin.stelvane.mac.relaunch.p%1.%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QLatin1String(row.mode)));
        }
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(RELAUNCH_CHILD), QStringList{program, QLatin1String(row.mode)} + row.launch);

        // Exists before the first check that can leave the test, and lives for one row, so each
        // row ends its own helper.
        HelperGuard helper;
        QByteArray output;
        const bool lingering = QTest::qWaitFor(
            [&] {
                output += child.readAllStandardOutput();
                // An exit also ends the wait, so a child that fails early is reported at once with
                // its exit code and not after the full limit.
                return output.contains('\n') || child.state() == QProcess::NotRunning;
            },
            waitMs);
        ASSERT_TRUE(lingering);
        ASSERT_TRUE(output.startsWith("helper ")) << output.toStdString() << " exit " << child.exitCode();
        // Skips the seven characters of "helper " and the line end: "helper 4321" gives 4321. Text
        // that is not a number gives 0, which the next check refuses.
        helper.pid = output.mid(7).trimmed().toLongLong();
        ASSERT_GT(helper.pid, 0);

        // The old copy has left its event loop and still runs: nothing may start yet.
        EXPECT_FALSE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 500))
            << "the new copy started while the old one ran";
        // The old copy reads its input until the end of file, so closing the channel is what lets
        // it finish, and with that lets the new copy start.
        child.closeWriteChannel();
        ASSERT_TRUE(child.waitForFinished(waitMs));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);

        QByteArray lines;
        const bool written = QTest::qWaitFor(
            [&] {
                QFile file(marker);
                lines = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                // The file is read anew each time and counts only with its closing line, so a
                // marker that is still being written is not compared.
                return lines.endsWith("end\n");
            },
            waitMs);
        ASSERT_TRUE(written) << "the new copy never started";
        // One item a line, in the order the new copy writes them. For the third row that is gone,
        // first, the config folder, the link's path, --motion-replay, the feed's path,
        // --background and end. The link's path shows that the program was started as named, not
        // by the file the link points to.
        const QStringList expected = QStringList{QStringLiteral("gone"), QStringLiteral("first"),
                                         QStringLiteral("XDG_CONFIG_HOME=") + config, program}
            + row.arguments + QStringList{QStringLiteral("end")};
        EXPECT_EQ(lines.toStdString(), (expected.join(u'\n') + u'\n').toLocal8Bit().toStdString());
    }
}

// A copy started on another feed or in the demo comes back on it; the mode is the relaunch's
// own, whatever the first launch said.
TEST(Relaunch, TheNewCopyGetsTheFeedAndTheProfileItWasStartedWith)
{
    using stelvane::RelaunchMode;
    const QString program = QStringLiteral("/opt/Stelvane.app/bin/stelvane");
    const QString demoRecording = QStringLiteral("/opt/Stelvane.app/share/stelvane/demo-motion.txt");
    const QString workingFolder = QStringLiteral("/home/someone/my recordings");
    // launch is what the old copy was given, relaunch what the new one must get. The mode alone
    // decides about --background: the demo started in the background and relaunched in front loses
    // it.
    const struct {
        const char* name;
        QStringList launch;
        RelaunchMode mode;
        QStringList relaunch;
    } rows[] = {
        {"the default tracker", {}, RelaunchMode::inFront, {}},
        {"the default port named", {QStringLiteral("--motion-udp"), QStringLiteral("4242")}, RelaunchMode::inFront, {}},
        {"another port, in the background", {QStringLiteral("--motion-udp"), QStringLiteral("5000")},
            RelaunchMode::inBackground,
            {QStringLiteral("--motion-udp"), QStringLiteral("5000"), QStringLiteral("--background")}},
        {"a recording by a relative path, with its speed and loop",
            {QStringLiteral("--motion-replay"), QStringLiteral("day one/head.txt"),
                QStringLiteral("--motion-replay-speed"), QStringLiteral("0.1"), QStringLiteral("--motion-replay-loop")},
            RelaunchMode::inFront,
            {QStringLiteral("--motion-replay"), workingFolder + QStringLiteral("/day one/head.txt"),
                QStringLiteral("--motion-replay-speed"), QStringLiteral("0.1"),
                QStringLiteral("--motion-replay-loop")}},
        {"a recording by an absolute path", {QStringLiteral("--motion-replay"), QStringLiteral("/data/head.txt")},
            RelaunchMode::inFront, {QStringLiteral("--motion-replay"), QStringLiteral("/data/head.txt")}},
        {"the demo, started in the background", {QStringLiteral("--demo"), QStringLiteral("--background")},
            RelaunchMode::inFront, {QStringLiteral("--demo")}},
        {"the demo, faster", {QStringLiteral("--demo"), QStringLiteral("--motion-replay-speed"), QStringLiteral("20")},
            RelaunchMode::inBackground,
            {QStringLiteral("--demo"), QStringLiteral("--motion-replay-speed"), QStringLiteral("20"),
                QStringLiteral("--background")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto launched = stelvane::parseLaunchOptions(QStringList{program} + row.launch, demoRecording);
        ASSERT_TRUE(launched.has_value()) << launched.error().message.toStdString();
        stelvane::test::FakePlatformApp app;
        stelvane::Relauncher relauncher(app, program, stelvane::relaunchArguments(*launched, workingFolder));
        ASSERT_TRUE(relauncher.relaunchApplication(row.mode));
        // The fake only records the start, so exactly one entry shows that the program was asked
        // for once.
        ASSERT_EQ(app.starts.size(), 1);
        EXPECT_EQ(app.starts[0].program, program);
        EXPECT_EQ(app.starts[0].arguments, row.relaunch);

        // The new copy reads the same feed from them.
        const auto relaunched = stelvane::parseLaunchOptions(QStringList{program} + row.relaunch, demoRecording);
        ASSERT_TRUE(relaunched.has_value()) << relaunched.error().message.toStdString();
        const stelvane::MotionFeedChoice& before = launched->motionFeed;
        const stelvane::MotionFeedChoice& after = relaunched->motionFeed;
        EXPECT_EQ(relaunched->demo, launched->demo);
        EXPECT_EQ(after.kind, before.kind);
        // The row naming port 4242 expects no arguments at all, so this holds because the parser
        // falls back to that same port.
        EXPECT_EQ(after.udpPort, before.udpPort);
        if (before.kind == stelvane::MotionFeedChoice::Kind::replay) {
            // absoluteFilePath() leaves an absolute path as it is, so /data/head.txt stays, while
            // day one/head.txt becomes /home/someone/my recordings/day one/head.txt. The new copy
            // therefore finds the recording from whatever folder it starts in.
            EXPECT_EQ(after.replayPath, QDir(workingFolder).absoluteFilePath(before.replayPath));
        }
        EXPECT_EQ(after.replaySpeed, before.replaySpeed);
        EXPECT_EQ(after.replayLoop, before.replayLoop);
    }
}

} // namespace
