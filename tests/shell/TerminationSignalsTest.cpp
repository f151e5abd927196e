#include "app/shell/TerminationSignals.h"
#include "app/engine/MacSessionManager.h"
#include "app/shell/AppDelegate.h"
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

TEST_F(SignalShutdownTest, SigtermWhileASessionRunsSavesTheSession)
{
    const auto container = build();
    calibrate(*container);
    AppDelegate delegate(app, windows);
    delegate.setContainer(container.get());
    delegate.install(*qApp);
    // Launching finishes first; then a session runs for 20 s and the session manager of the
    // desktop asks the program to end.
    QTimer::singleShot(0, qApp, [&] {
        container->session().startMonitoring();
        holdLevel(20);
        std::raise(SIGTERM);
    });

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(container->session().isMonitoring());
    const QList<PostureSession> sessions = storedSessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_NEAR(sessions.front().totalDuration(), 20.0, 1.0);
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
