#include "app/shell/TerminationSignals.h"
#include "app/engine/MacSessionManager.h"
#include "app/services/NotificationProviding.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppScenes.h"
#include "app/storage/ModelContainer.h"
#include "tests/shell/ContainerFixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace stelvane {
namespace {

TEST(TerminationSignalsTest, AStormOfSignalsNeverBlocksTheHandlerAndStillArrives)
{
    TerminationSignals termination;
    QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);

    // Far more bytes than the socket holds: a blocking write would hang the handler, and with
    // it this thread, once the socket is full.
    for (int i = 0; i < 100'000; ++i) {
        ASSERT_EQ(std::raise(SIGHUP), 0);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return requested.count() > 0; }, 5000));
    EXPECT_EQ(requested.front().front().toInt(), SIGHUP);
}

// The program's own road from a signal to the shutdown: the signal quits the event loop, the
// delegate shuts the container down, and the running session lands in the store file.
class SignalShutdownTest : public test::ContainerFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        auto opened = ModelContainer::open(ModelConfiguration::local(storePath()));
        ASSERT_TRUE(opened.has_value());
        store = std::move(*opened);
        termination.quitApplicationOnRequest();
    }

    QString storePath() const { return folder.filePath(QStringLiteral("signal.store")); }

    // Summaries and notifications are on: a session that finishes in the foreground opens the
    // summary window, one that finishes in the background posts the summary. The program's
    // loop runs over the real windows, none open at launch; once launching has finished a
    // session runs for a minute and more, long enough for a summary, and the session manager of
    // the desktop asks the program to end. The session is saved, and nothing is shown.
    void sigtermDuringASession()
    {
        platform.notifications = test::FakePlatformServices::Notifications::server;
        app.trayHost = false;
        const auto container = build();
        calibrate(*container, [](AppSettings& s) {
            s.showSessionSummaryOnStop = true;
            s.notificationsEnabled = true;
        });
        AppDelegate delegate(app, windows);
        delegate.setContainer(container.get());
        delegate.install(*qApp);
        AppScenes scenes(*container, {.opensMainWindow = false});
        QTimer::singleShot(0, qApp, [&] {
            scenes.appear();
            test::settle();
            EXPECT_TRUE(container->notifications().isAuthorized());
            container->session().startMonitoring();
            holdLevel(62);
            std::raise(SIGTERM);
        });

        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_FALSE(container->session().isMonitoring());
        const QList<PostureSession> sessions = storedSessions();
        ASSERT_EQ(sessions.size(), 1);
        EXPECT_NEAR(sessions.front().totalDuration(), 62.0, 1.0);
        EXPECT_TRUE(std::ranges::none_of(QApplication::topLevelWidgets(), &QWidget::isVisible));
        EXPECT_TRUE(platform.notificationCentre->shown.isEmpty());
    }

    // What another reader of the file finds.
    QList<PostureSession> storedSessions() const
    {
        QList<PostureSession> sessions;
        auto reader = ModelContainer::open(ModelConfiguration::local(storePath()));
        if (!reader) {
            return sessions;
        }
        const auto fetched = (*reader)->mainContext().fetch(SessionFetch::all());
        for (const StoredSession& stored : fetched.value_or(std::vector<StoredSession>{})) {
            sessions.append(stored.session);
        }
        return sessions;
    }

    QTemporaryDir folder;
    TerminationSignals termination;
};

TEST_F(SignalShutdownTest, SigtermDuringASessionInTheForegroundSavesItAndOpensNoSummary)
{
    app.active = true;
    sigtermDuringASession();
}

TEST_F(SignalShutdownTest, SigtermDuringASessionInTheBackgroundSavesItAndPostsNoSummary)
{
    app.active = false;
    sigtermDuringASession();
}

TEST_F(SignalShutdownTest, SignalsBeforeTheLoopQuitItAtOnceAndASecondOneChangesNothing)
{
    const auto container = build();
    AppDelegate delegate(app, windows);
    delegate.setContainer(container.get());
    delegate.install(*qApp);
    // Both arrive before the event loop runs: the handler stays installed, so the second one
    // neither kills the process nor runs the shutdown again.
    std::raise(SIGINT);
    std::raise(SIGHUP);

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(platform.widgetReloads, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(platform.widgetReloads, 2);
}

} // namespace
} // namespace stelvane
