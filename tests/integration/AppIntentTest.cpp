#include "app/foundation/SettingsFileDefaults.h"
#include "app/storage/SettingsStore.h"
#include "tests/integration/AppProcess.h"
#include "tests/platform/TestNotificationServer.h"
#include "tests/support/CalibratedSettings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace stelvane {
namespace {

using test::AppFolders;
using test::AppProcess;

const QString noScore = QStringLiteral("No score yet today. Start a session and it'll appear here.");

// One `stelvane --intent WORD` run. The event loop turns while it runs, so a notification
// server in this process can answer it.
struct IntentRun {
    // Not one of the statuses the tests expect (0, 1 or 2), so a run that timed out or crashed,
    // which returns these defaults, fails the comparison.
    int exitCode = -1;
    QString output;
    QString errors;
};

// `prepare` runs after the environment is set and before the start, the point where a test can
// still redirect the output. The two output channels stay apart here, unlike in AppProcess,
// because the tests check which one carries the sentence.
IntentRun askIntent(
    const QProcessEnvironment& environment, const QString& word, const std::function<void(QProcess&)>& prepare = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (prepare) {
        prepare(process);
    }
    process.start(test::appPath(), {QStringLiteral("--intent"), word});
    // A blocking waitForFinished would stop this thread's event loop, and a bus object living in
    // this process could then not reply to the child.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, test::appStartLimitMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError())};
}

// The process that owns the app's bus name, when one does.
pid_t instanceOnTheBus()
{
    // The reply is invalid when nobody owns the name. That becomes 0, which is no process's id, so
    // 0 can stand for "free".
    const auto pid
        = QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("global.orrowin.stelvane.mac"));
    return pid.isValid() ? static_cast<pid_t>(pid.value()) : 0;
}

// A test-host copy, waited for until it runs its event loop.
class RunningApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        STELVANE_REQUIRE_TEST_ENV();
        ASSERT_EQ(instanceOnTheBus(), 0) << "another copy owns the bus name";
    }

    void launch(const QStringList& arguments = {})
    {
        app = std::make_unique<AppProcess>(folders.testHostEnvironment());
        ASSERT_TRUE(app->start(arguments));
        ASSERT_TRUE(app->waitForStarted()) << app->output().toStdString();
    }

    void TearDown() override
    {
        // Null when the test launched nothing or has already ended its copy and reset the pointer.
        if (app) {
            EXPECT_TRUE(app->terminate());
        }
    }

    // Declared before `app` so that it is destroyed after it: the process is gone before its
    // temporary folders are removed.
    AppFolders folders;
    std::unique_ptr<AppProcess> app;
};

// A fresh profile: nothing calibrated, no session, no score. What cannot be done is refused
// (status 1); what already stands as asked is not.
TEST_F(RunningApp, AFreshCopyAnswersEachIntentWithItsStatus)
{
    launch();
    const struct {
        const char* word;
        int exitCode;
    } rows[] = {
        {"score", 0},
        {"start", 1},
        {"break", 1},
        {"stop", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        const IntentRun asked = askIntent(folders.testHostEnvironment(), QString::fromLatin1(row.word));
        EXPECT_EQ(asked.exitCode, row.exitCode) << asked.errors.toStdString();
        // A refusal is still an answer: its sentence goes to standard output with status 1, and
        // standard error stays empty. The size check below rules out a lone newline.
        EXPECT_TRUE(asked.errors.isEmpty()) << asked.errors.toStdString();
        // The sentence is printed, refused or not.
        EXPECT_TRUE(asked.output.size() > 1 && asked.output.count(u'\n') == 1 && asked.output.endsWith(u'\n'))
            << asked.output.toStdString();
    }

    // An unknown word is a usage error with a status of its own, 2. Nothing goes to standard
    // output, and the accepted words are listed on standard error.
    const IntentRun dance = askIntent(folders.testHostEnvironment(), QStringLiteral("dance"));
    EXPECT_EQ(dance.exitCode, 2);
    EXPECT_TRUE(dance.output.isEmpty());
    EXPECT_TRUE(dance.errors.contains(QStringLiteral("start|stop|break|score"))) << dance.errors.toStdString();
}

// The intents ask the user's own copy, never a demo: here the demo's recording plays as the
// headset of the user's copy.
TEST_F(RunningApp, ARecordedHeadsetIsStartedAndStoppedFromOutside)
{
    {
        // Written into the folder the copy gets as XDG_CONFIG_HOME, and synced before the launch,
        // so the copy finds the settings on disk when it starts.
        SettingsFileDefaults defaults(
            SettingsFileDefaults::pathForSuite(folders.config, QStringLiteral("global.orrowin.stelvane.mac")));
        AppSettings settings = test::calibratedSettings();
        // With automatic starting on, the first "start" below could find a session already running
        // and get the other sentence.
        settings.autoStartOnConnect = false;
        settings.hasCompletedOnboarding = true;
        SettingsStore(defaults).setSettings(settings);
        ASSERT_TRUE(defaults.sync());
    }
    launch({QStringLiteral("--motion-replay"),
        QStringLiteral(STELVANE_BINARY_DIR "/Stelvane.app/share/stelvane/demo-motion.txt"),
        QStringLiteral("--motion-replay-loop"), QStringLiteral("--motion-replay-speed"), QStringLiteral("20")});
    // Without this wait "start" could arrive before the headset does and be refused, as it is on a
    // fresh copy.
    ASSERT_TRUE(app->waitForOutput("Headset connected: demo-motion.txt")) << app->output().toStdString();
    const QProcessEnvironment environment = folders.testHostEnvironment();
    const auto expectDone = [&environment](const char* word, const QString& sentence) {
        SCOPED_TRACE(word);
        const IntentRun asked = askIntent(environment, QString::fromLatin1(word));
        EXPECT_EQ(asked.exitCode, 0) << asked.errors.toStdString();
        EXPECT_EQ(asked.output, sentence + u'\n');
    };
    // "start" and "break" are each asked twice. The repeat changes nothing and still ends with 0,
    // but its sentence says that the state already stood.
    expectDone("start", QStringLiteral("Posture monitoring started."));
    expectDone("start", QStringLiteral("Stelvane is already monitoring your posture."));
    ASSERT_TRUE(app->waitForOutput("Motion recording looped: pass 2")) << app->output().toStdString();
    expectDone("break",
        QStringLiteral("Break started. Monitoring is paused \u2014 try the stretch in the tray, then click Done."));
    expectDone("break", QStringLiteral("You're already on a break. Click Done in the tray when you're back."));
    expectDone("stop", QStringLiteral("Posture monitoring stopped."));
    // Waited for before the copy is told to quit, so the save comes from "stop" and not from the
    // shutdown. The search covers all output since the launch, so a line printed earlier counts
    // too.
    ASSERT_TRUE(app->waitForOutput("Session saved")) << app->output().toStdString();
    ASSERT_TRUE(app->terminate());
    // Keeps TearDown from ending the copy a second time. An ended QProcess has process id 0, and
    // kill with 0 signals the whole process group of the test.
    app.reset();

    const QStringList stores = QDir(folders.tmp).entryList({QStringLiteral("*.store")}, QDir::Files);
    ASSERT_EQ(stores.size(), 1);
    // One row: neither the repeated "start" nor the break opened a second session.
    EXPECT_EQ(test::askStore(
                  QDir(folders.tmp).filePath(stores.first()), QStringLiteral("SELECT COUNT(*) FROM ZPOSTURESESSION")),
        QStringLiteral("1"));
}

TEST_F(RunningApp, TheAnswerIsAlsoANotificationOnlyWhenNoTerminalShowsIt)
{
    launch();
    test::TestNotificationServer server(QStringLiteral("intent-notifications"));
    ASSERT_TRUE(server.isRegistered());
    const QProcessEnvironment environment = folders.testHostEnvironment();

    // Redirected to a file, as a desktop launcher throws the output away.
    const QString file = QDir(folders.tmp).filePath(QStringLiteral("answer.txt"));
    // With standard output sent to a file, `redirected.output` stays empty and the sentence is
    // read back from the file.
    const IntentRun redirected
        = askIntent(environment, QStringLiteral("score"), [&](QProcess& p) { p.setStandardOutputFile(file); });
    EXPECT_EQ(redirected.exitCode, 0) << redirected.errors.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), noScore + u'\n');
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls[0].appName, QStringLiteral("Stelvane"));
    // Escaping replaces <, >, & and double quotes. This sentence has none of them, so the body
    // equals the plain text.
    EXPECT_EQ(server.calls[0].body, noScore.toHtmlEscaped());
    EXPECT_TRUE(server.calls[0].actions.isEmpty());

    // On a terminal the person reads it there.
    int controller = -1;
    int terminal = -1;
    ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    // The modifier runs in the child after QProcess has set up its pipes and before the program is
    // executed, so dup2 replaces the output pipe with the terminal. The text is then read from
    // `controller`, not from `onTerminal.output`.
    const IntentRun onTerminal = askIntent(environment, QStringLiteral("score"),
        [terminal](QProcess& p) { p.setChildProcessModifier([terminal] { ::dup2(terminal, STDOUT_FILENO); }); });
    ::close(terminal);
    EXPECT_EQ(onTerminal.exitCode, 0) << onTerminal.errors.toStdString();
    QByteArray shown(4096, '\0');
    // The terminal end is closed by now, in the child and here, so if nothing was printed the read
    // returns at once without data instead of blocking.
    const ssize_t count = ::read(controller, shown.data(), shown.size());
    ::close(controller);
    ASSERT_GT(count, 0);
    // Only the start is compared, because a terminal by default turns the closing newline into a
    // carriage return and a newline.
    EXPECT_TRUE(shown.left(count).startsWith(noScore.toUtf8()));
    // Still the one call from the redirected run.
    EXPECT_EQ(server.calls.size(), 1);
}

// Another program of the user holding the app's name, answering what it likes.
class ImpostorIntents final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "global.orrowin.stelvane.mac.Intents")
public:
    ImpostorIntents(QDBusConnection bus, QVariantList answer)
        : m_bus(std::move(bus))
        , m_answer(std::move(answer))
    {
    }

public Q_SLOTS:
    // The delayed reply stops Qt from sending its own empty one for a void slot. The hand-made
    // reply can then carry any number and type of values, including none, which a typed return
    // value could not.
    void TodayScore(const QDBusMessage& call)
    {
        call.setDelayedReply(true);
        m_bus.send(call.createReply(m_answer));
    }

private:
    QDBusConnection m_bus;
    QVariantList m_answer;
};

// A valid answer is one text and one flag: false gives status 0, true gives 1, and both print the
// text. A malformed answer also ends with 1 but prints nothing, so the empty output is what tells
// it from a refusal.
TEST(AppIntentTest, OnlyOnePlainLineAndARefusalFlagAreTakenAsAnAnswer)
{
    STELVANE_REQUIRE_TEST_ENV();
    ASSERT_EQ(instanceOnTheBus(), 0) << "another copy owns the bus name";
    AppFolders folders;
    const QString score = QStringLiteral("Today's posture score is 82%.");
    const struct {
        const char* name;
        QVariantList answer;
        int exitCode;
        QString shown;
    } rows[] = {
        {"a plain sentence", {score, false}, 0, score},
        {"a refusal", {score, true}, 1, score},
        {"a sentence without the flag", {score}, 1, QString()},
        {"a terminal escape", {QStringLiteral("\x1b]0;owned\x07") + score, false}, 1, QString()},
        {"two lines", {score + QStringLiteral("\nrm -rf"), false}, 1, QString()},
        {"nothing", {}, 1, QString()},
        {"a flood", {QString(600, u'x'), false}, 1, QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString connection = QStringLiteral("impostor");
        {
            // A connection of its own, not the shared sessionBus(), so that dropping it also gives
            // up the name.
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
            ImpostorIntents impostor(bus, row.answer);
            // The object is registered before the name, so whoever sees the name can already call
            // it.
            ASSERT_TRUE(bus.registerObject(
                QStringLiteral("/global/orrowin/stelvane/mac"), &impostor, QDBusConnection::ExportAllSlots));
            ASSERT_TRUE(bus.registerService(QStringLiteral("global.orrowin.stelvane.mac")));
            const IntentRun asked = askIntent(folders.testHostEnvironment(), QStringLiteral("score"));
            EXPECT_EQ(asked.exitCode, row.exitCode) << asked.errors.toStdString();
            EXPECT_EQ(asked.output, row.shown.isEmpty() ? QString() : row.shown + u'\n');
        }
        // Done after the inner block, because the connection closes only once the QDBusConnection
        // copies in `bus` and in the impostor are gone as well.
        QDBusConnection::disconnectFromBus(connection);
        // The bus frees the name a little later. The next row has to register it again, and the
        // next test expects it free.
        ASSERT_TRUE(QTest::qWaitFor([] { return instanceOnTheBus() == 0; }, 5000));
    }
}

// However the bus is out of reach, the request ends with a reason, not a wait.
TEST(AppIntentTest, WithoutASessionBusTheRequestEndsWithStatus1)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    QProcessEnvironment environment = folders.testHostEnvironment();
    // Changes the address for the child alone; this process keeps its own bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    const IntentRun score = askIntent(environment, QStringLiteral("score"));
    // The same status as a refusal, but here the reason is on standard error and standard output
    // is empty.
    EXPECT_EQ(score.exitCode, 1);
    EXPECT_TRUE(score.output.isEmpty()) << score.output.toStdString();
    EXPECT_TRUE(score.errors.contains(QStringLiteral("no session bus"))) << score.errors.toStdString();
}

TEST(AppIntentTest, WithNoCopyRunningOneStartsInTheBackground)
{
    STELVANE_REQUIRE_TEST_ENV();
    ASSERT_EQ(instanceOnTheBus(), 0) << "another copy owns the bus name";
    AppFolders folders;
    const IntentRun score = askIntent(folders.testHostEnvironment(), QStringLiteral("score"));
    // Looked up after the request has ended: the copy outlives the process that started it, and
    // its id is known only through the bus.
    const pid_t started = instanceOnTheBus();
    // Has to stop the test on 0, since the kill below would otherwise signal the test's own
    // process group.
    ASSERT_NE(started, 0);
    EXPECT_EQ(score.exitCode, 0) << score.errors.toStdString();
    EXPECT_EQ(score.output, noScore + u'\n');

    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(started));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    // The arguments in this file are separated by zero bytes: "stelvane", "--background" splits so
    // that index 0 is the program and index 1 its first argument. value() gives an empty array
    // when there is none.
    EXPECT_EQ(commandLine.readAll().split('\0').value(1), QByteArray("--background"));
    // The copy is ours; it ends the way a session manager ends it.
    ASSERT_EQ(::kill(started, SIGTERM), 0);
    // The copy is not a QProcess child of this test, so its end is seen by the name leaving the
    // bus.
    EXPECT_TRUE(QTest::qWaitFor([&] { return instanceOnTheBus() == 0; }, test::appExitLimitMs));
}

} // namespace
} // namespace stelvane

#include "AppIntentTest.moc"
