#include "app/shell/MainWindow.h"

#include <QAction>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QString appPath()
{
    return QStringLiteral(STELVANE_BINARY_DIR "/bin/stelvane");
}

} // namespace

TEST(AppSmoke, PrintsItsVersion)
{
    QProcess app;
    app.start(appPath(), {QStringLiteral("--version")});
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(app.readAllStandardOutput().contains(STELVANE_VERSION));
}

TEST(AppSmoke, StartsOffscreenAndExitsCleanlyOnSigterm)
{
    QProcess app;
    app.setReadChannel(QProcess::StandardError);
    app.start(appPath(), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    // Wait for the event loop to run, then ask the app to quit the way a session manager does.
    QByteArray log;
    while (!log.contains("Stelvane started") && app.waitForReadyRead(30000)) {
        log += app.readAllStandardError();
    }
    ASSERT_TRUE(log.contains("Stelvane started")) << log.toStdString();
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

TEST(AppSmoke, QuitActionAsksTheApplicationToQuit)
{
    stelvane::MainWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Stelvane"));
    auto* quit = window.findChild<QAction*>(QStringLiteral("quitAction"));
    ASSERT_NE(quit, nullptr);
    QSignalSpy spy(&window, &stelvane::MainWindow::quitRequested);
    quit->trigger();
    EXPECT_EQ(spy.count(), 1);
}
