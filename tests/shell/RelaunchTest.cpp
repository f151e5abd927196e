#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Appends whether the relaunching process was still there, and its own path, to the marker.
constexpr char relaunchedScript[] = R"(#!/bin/sh
if kill -0 "$RELAUNCH_WATCHED_PID" 2>/dev/null; then state=alive; else state=gone; fi
printf '%s|%s\n' "$state" "$0" >> "$RELAUNCH_MARKER"
)";

TEST(Relaunch, StartsTheProgramOnceWithItsPathIntactAfterTheAppHasGone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Stel vane \"it's\" $HOME"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/relaunched app; true");
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(relaunchedScript);
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString marker = dir.filePath(QStringLiteral("marker"));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RELAUNCH_MARKER"), marker);
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(RELAUNCH_CHILD), {program});
    ASSERT_TRUE(child.waitForFinished(60000)) << child.errorString().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(child.readAllStandardOutput().contains("left the event loop"));

    QByteArray lines;
    const bool written = QTest::qWaitFor(
        [&] {
            QFile file(marker);
            lines = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return lines.endsWith('\n');
        },
        60000);
    ASSERT_TRUE(written);
    EXPECT_EQ(lines.toStdString(), "gone|" + program.toStdString() + '\n');
}

} // namespace
