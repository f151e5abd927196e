#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int waitMs = 60'000;

// Ends the helper the old copy left behind, by its id, whatever the test's outcome.
struct HelperGuard {
    qint64 pid = 0;
    HelperGuard() = default;
    HelperGuard(const HelperGuard&) = delete;
    HelperGuard& operator=(const HelperGuard&) = delete;
    ~HelperGuard()
    {
        if (pid > 0) {
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        }
    }
};

// The relaunch run for real (see RelaunchChild.cpp): the old copy holds the instance, relaunches,
// starts a helper that outlives it and stays until the test lets it end. The new copy is the
// same program reached through a link whose path a shell would split and expand.
TEST(Relaunch, TheNewCopyStartsOnlyOnceTheOldIsGoneTakesTheInstanceAndKeepsTheMode)
{
    const struct {
        const char* name;
        const char* mode;
        QStringList arguments;
    } rows[] = {
        {"in front", "front", {}},
        {"in the background", "background", {QStringLiteral("--background")}},
    };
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
        if (bus) {
            environment.insert(QStringLiteral("RELAUNCH_BUS_NAME"),
                QStringLiteral("global.orrowin.stelvane.mac.relaunch.p%1.%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QLatin1String(row.mode)));
        }
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(RELAUNCH_CHILD), {program, QLatin1String(row.mode)});

        HelperGuard helper;
        QByteArray output;
        const bool lingering = QTest::qWaitFor(
            [&] {
                output += child.readAllStandardOutput();
                return output.contains('\n') || child.state() == QProcess::NotRunning;
            },
            waitMs);
        ASSERT_TRUE(lingering);
        ASSERT_TRUE(output.startsWith("helper ")) << output.toStdString() << " exit " << child.exitCode();
        helper.pid = output.mid(7).trimmed().toLongLong();
        ASSERT_GT(helper.pid, 0);

        // The old copy has left its event loop and still runs: nothing may start yet.
        EXPECT_FALSE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 500))
            << "the new copy started while the old one ran";
        child.closeWriteChannel();
        ASSERT_TRUE(child.waitForFinished(waitMs));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);

        QByteArray lines;
        const bool written = QTest::qWaitFor(
            [&] {
                QFile file(marker);
                lines = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                return lines.endsWith("end\n");
            },
            waitMs);
        ASSERT_TRUE(written) << "the new copy never started";
        const QStringList expected = QStringList{QStringLiteral("gone"), QStringLiteral("first"), program}
            + row.arguments + QStringList{QStringLiteral("end")};
        EXPECT_EQ(lines.toStdString(), (expected.join(u'\n') + u'\n').toLocal8Bit().toStdString());
    }
}

} // namespace
