// The program killed in the middle of a session, then started again: the session comes back
// from the record kept beside the store, once.

#include "tests/integration/AppProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace stelvane {
namespace {

using test::AppFolders;
using test::AppProcess;

// The minute's keeping says what it kept on the session category's debug level.
QProcessEnvironment keepingLogged(const AppFolders& folders)
{
    QProcessEnvironment environment = folders.environment();
    environment.insert(
        QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("global.orrowin.stelvane.mac.session.debug=true"));
    return environment;
}

// A start on the demo's profile with a tracker port nobody sends to: no headset, so no session of
// its own.
QStringList withoutMotion()
{
    return {QStringLiteral("--motion-udp"), QString::number(test::freeUdpPort())};
}

// What the latest keeping held: monitored seconds and nudges.
struct Keeping {
    qint64 seconds = -1;
    qint64 nudges = -1;
};

Keeping lastKeeping(const QByteArray& output)
{
    static const QRegularExpression line(QStringLiteral("Session kept: (\\d+) s monitored, (\\d+) nudges"));
    Keeping last;
    auto matches = line.globalMatch(QString::fromUtf8(output));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        last = {match.captured(1).toLongLong(), match.captured(2).toLongLong()};
    }
    return last;
}

TEST(AppRecoveryTest, ASessionKilledAfterNinetySecondsIsInTheHistoryAfterTheNextStartOnce)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    // The demo runs in a profile of its own; the later starts open that profile's store.
    const QString store = folders.demoStorePath();
    const QString record = store + QStringLiteral(".session");
    Keeping kept;
    {
        AppProcess app(keepingLogged(folders));
        ASSERT_TRUE(
            app.start({QStringLiteral("--demo"), QStringLiteral("--motion-replay-speed"), QStringLiteral("20")}));
        ASSERT_TRUE(app.waitForOutput("Session started")) << app.output().toStdString();
        QElapsedTimer running;
        running.start();
        ASSERT_TRUE(app.waitForOutput("Session kept:")) << app.output().toStdString();
        // The ninety seconds the program ran before it was killed; what matters is only that a
        // keeping came before.
        app.waitForOutput("(no such line)", static_cast<int>(std::max<qint64>(0, 90'000 - running.elapsed())));
        ASSERT_TRUE(app.signal(SIGKILL));
        kept = lastKeeping(app.output());
    }
    ASSERT_GT(kept.nudges, 0) << "the demo nudges within its first minute at this speed";
    EXPECT_TRUE(QFile::exists(record));
    EXPECT_EQ(test::askStore(store, QStringLiteral("SELECT COUNT(*) FROM ZPOSTURESESSION")), QStringLiteral("0"));

    {
        AppProcess app(folders.demoProfileEnvironment());
        ASSERT_TRUE(app.start(withoutMotion()));
        ASSERT_TRUE(app.waitForStarted()) << app.output().toStdString();
        ASSERT_TRUE(app.terminate());
        EXPECT_TRUE(app.exitedCleanly()) << app.output().toStdString();
        EXPECT_TRUE(app.output().contains("Recovered the session that was running when Stelvane ended"))
            << app.output().toStdString();
    }
    EXPECT_FALSE(QFile::exists(record));
    const QStringList row = test::askStore(store,
        QStringLiteral("SELECT COUNT(*), MAX(ZWARNINGCOUNT), "
                       "ROUND(MAX(ZGOODPOSTUREDURATION + ZPOORPOSTUREDURATION)) FROM ZPOSTURESESSION"))
                                .split(u'|');
    ASSERT_EQ(row.size(), 3) << row.join(u'|').toStdString();
    EXPECT_EQ(row[0], QStringLiteral("1"));
    // The nudges and the time up to the last keeping, not those after it.
    EXPECT_EQ(row[1].toLongLong(), kept.nudges);
    EXPECT_NEAR(row[2].toDouble(), static_cast<double>(kept.seconds), 1.0);

    {
        AppProcess app(folders.demoProfileEnvironment());
        ASSERT_TRUE(app.start(withoutMotion()));
        ASSERT_TRUE(app.waitForStarted()) << app.output().toStdString();
        ASSERT_TRUE(app.terminate());
        EXPECT_TRUE(app.exitedCleanly()) << app.output().toStdString();
        EXPECT_FALSE(app.output().contains("Recovered")) << app.output().toStdString();
    }
    EXPECT_EQ(test::askStore(store, QStringLiteral("SELECT COUNT(*) FROM ZPOSTURESESSION")), QStringLiteral("1"));
}

} // namespace
} // namespace stelvane
