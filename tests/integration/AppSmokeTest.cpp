/*
 * Drives the app as a child process and judges it from outside: by exit codes, printed lines,
 * files on disk and names on the session bus. The tests make their own AppFolders, take an
 * environment from it, and lead AppProcess objects through start, a wait for the started or exited
 * state, and terminate. Output is another process's work, so checks on it come after such a wait.
 * The cases run from refused options through the store's life over two starts to the rules that
 * keep two copies apart, with a bus and without one. Small helpers turn what a run left behind
 * into values to compare.
 */
#include "app/storage/ModelContainer.h"
#include "tests/integration/AppProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using test::AppFolders;
using test::AppProcess;

// Gives bare file names, not paths, from this one folder without its subfolders. A folder that
// does not exist gives an empty list, the same as an empty folder.
QStringList filesIn(const QString& folder, const QString& pattern = QStringLiteral("*"))
{
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden);
}

// Every file below a folder, for showing that nothing was created.
QStringList treeOf(const QString& folder)
{
    QStringList files;
    // Folders themselves are not listed, so an empty result means that there are no files, not
    // that no folder exists. Hidden makes dot files count too, along with what lies inside dot
    // folders.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    return files;
}

// Opens a container of its own on the file, so the test that uses it calls it after the app has
// ended. A failed open or fetch gives -1, which keeps an unreadable store apart from an empty one,
// which gives 0.
qsizetype storedSessions(const QString& path)
{
    auto container = ModelContainer::open(ModelConfiguration::local(path));
    if (!container) {
        return -1;
    }
    const auto sessions = (*container)->mainContext().fetch(SessionFetch::all());
    return sessions ? sessions->size() : -1;
}

// `environment` with a bus address that leads nowhere and `runtimeFolder` for the lock.
QProcessEnvironment withoutBus(QProcessEnvironment environment, const QString& runtimeFolder)
{
    // Nothing creates the file `no-bus`, so a connection to this address fails at once. The
    // environment came in by value, and the caller's own copy keeps its bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + QDir(runtimeFolder).filePath(QStringLiteral("no-bus")));
    // Copies given the same runtime folder compete for one lock file; copies given different
    // folders do not see each other's. The tests below choose between the two cases through this
    // argument.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    return environment;
}

// What a bus monitor printed, one message a row: its header line with its indented body.
QStringList monitoredMessages(const QByteArray& output)
{
    QStringList messages;
    for (const QString& line : QString::fromUtf8(output).split(u'\n')) {
        // A line that starts with a non-space opens a new message. For example, a `method call`
        // header followed by two indented `string` lines becomes one entry of three lines, so a
        // later search sees the header and its arguments together.
        if (!line.isEmpty() && !line.front().isSpace()) {
            messages.append(line);
        } else if (!messages.isEmpty()) {
            // Empty lines come here too and add just a line break. Indented or empty lines before
            // the first header belong to no message and are dropped.
            messages.last() += u'\n' + line;
        }
    }
    return messages;
}

TEST(AppCommandLineTest, AnswersHelpAndVersionAndRefusesBadOptionsBeforeOpeningAnything)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    // `output` is a part that has to occur somewhere in what the process printed, not the whole
    // text. It also names the row in a failure message.
    const struct {
        QStringList arguments;
        int exitCode;
        const char* output;
    } rows[] = {
        {{QStringLiteral("--version")}, 0, "Stelvane " STELVANE_VERSION},
        {{QStringLiteral("--help")}, 0, "--motion-replay <file>"},
        // Refused before there is an application object, which is where Qt learns the name.
        {{QStringLiteral("--intent"), QStringLiteral("foo")}, 2, "Usage: stelvane [options]\n"},
        {{QStringLiteral("--motion-udp"), QStringLiteral("0")}, 2, "--motion-udp needs a port from 1 to 65535."},
        {{QStringLiteral("--motion-replay"), QStringLiteral("/x.txt"), QStringLiteral("--motion-udp"),
             QStringLiteral("4000")},
            2, "not both"},
        {{QStringLiteral("-screenshotz")}, 2, "Unknown option"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.output);
        AppProcess app(folders.environment());
        ASSERT_TRUE(app.start(row.arguments));
        ASSERT_TRUE(app.waitForExit());
        EXPECT_EQ(app.exitCode(), row.exitCode);
        EXPECT_TRUE(app.output().contains(row.output)) << app.output().toStdString();
        if (row.exitCode == 2) {
            EXPECT_TRUE(app.output().contains("Usage:"));
        }
        // Help, version and intents need no display: without one, building the window system
        // aborts.
        if (row.exitCode == 0 || row.arguments.contains(QStringLiteral("--intent"))) {
            QProcessEnvironment headless = folders.environment();
            // The platform choice goes along with both display names: a platform such as offscreen
            // needs no display, and with it set the run would not show that these options work
            // before the window system is built.
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
                headless.remove(QString::fromLatin1(name));
            }
            AppProcess withoutDisplay(headless);
            ASSERT_TRUE(withoutDisplay.start(row.arguments));
            ASSERT_TRUE(withoutDisplay.waitForExit());
            EXPECT_EQ(withoutDisplay.exitCode(), row.exitCode) << withoutDisplay.output().toStdString();
            EXPECT_TRUE(withoutDisplay.output().contains(row.output)) << withoutDisplay.output().toStdString();
        }
    }
    // All the runs above share these folders, so one look at the end covers every row: a single
    // file left by any of them fails the test.
    EXPECT_EQ(treeOf(folders.root.path()), QStringList{});
}

TEST(AppSmokeTest, ATestHostRunsOnAFreshTemporaryStoreAndQuitsOnSigterm)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    AppProcess app(folders.testHostEnvironment());
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForStarted()) << app.output().toStdString();

    // A test host puts its store in the temporary folder under a name of its own. Exactly one
    // match shows that the start made one store and no second.
    const QStringList stores = filesIn(folders.tmp, QStringLiteral("*.store"));
    ASSERT_EQ(stores.size(), 1) << stores.join(u' ').toStdString();
    // The name carries an upper-case UUID: one group of 8 hex digits, three groups of 4 and one of
    // 12. The anchors at both ends rule out a longer name that merely contains such a part.
    static const QRegularExpression name(
        QStringLiteral("^StelvaneTestHost-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.store$"));
    EXPECT_TRUE(name.match(stores.first()).hasMatch()) << stores.first().toStdString();
    // The folder of a normal start must not even exist, since creating it would already touch the
    // user's data location.
    EXPECT_FALSE(QFileInfo::exists(folders.storeFolder()));

    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.output().toStdString();
}

// A session bus of the test's own, so that every message on it is the app's. It starts no
// services: a call to the keyring stays on it as a call nobody answers.
class PrivateBus {
public:
    // Writes a config file, starts dbus-daemon on it and reads the address from the daemon's first
    // line of output. Each step that fails leaves the address empty, which is how a test learns
    // that there is no bus.
    PrivateBus()
    {
        QFile config(QDir(m_folder.path()).filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly)) {
            return;
        }
        // The daemon picks a socket name inside the folder, so buses of parallel runs do not
        // collide. The config names no service folder, which leaves the daemon nothing to start on
        // demand, and the eavesdrop rules let a client receive messages meant for others.
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                    "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                                    "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                    "</busconfig>")
                .arg(m_folder.path())
                .toUtf8());
        // Closing writes out what is still buffered. The daemon opens the file by its path and
        // could otherwise read an incomplete config.
        config.close();
        // `--nofork` keeps the daemon as the direct child of this QProcess; a forked one would
        // outlive the terminate in the destructor. `--print-address=1` sends the address to
        // standard output, where the read below finds it.
        m_daemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                QStringLiteral("--config-file=") + config.fileName()});
        if (m_daemon.waitForStarted(test::appStartLimitMs) && m_daemon.waitForReadyRead(test::appStartLimitMs)) {
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        }
    }
    ~PrivateBus()
    {
        // The daemon is ended and waited for here, before the members are destroyed, so its folder
        // is removed only afterwards.
        m_daemon.terminate();
        m_daemon.waitForFinished(test::appExitLimitMs);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const QString& address() const { return m_address; }

private:
    // Holds the config file and the socket. It is declared before the daemon and so destroyed
    // after it.
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

// This system has no sign-in, so there is no account to read: a start must not wake the
// keyring, which on a locked login keyring raises an unlock prompt at every login.
TEST(AppSmokeTest, AStartSendsTheKeyringNothing)
{
    STELVANE_REQUIRE_TEST_ENV();
    const PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QProcess monitor;
    // Error output lands in the same buffer, so when the monitor cannot attach, the failed
    // assertion below prints its reason.
    monitor.setProcessChannelMode(QProcess::MergedChannels);
    monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--address"), bus.address()});
    ASSERT_TRUE(monitor.waitForStarted(test::appStartLimitMs));
    // It gives up its own name once it has become a monitor.
    QByteArray seen;
    // The app must not start before this point, or its first messages could pass unseen and a call
    // to the keyring with them. The loop ends when the text has come or when nothing more arrives
    // within the limit, and the assertion after it tells the two apart.
    while (!seen.contains("NameLost") && monitor.waitForReadyRead(test::appStartLimitMs)) {
        seen += monitor.readAll();
    }
    ASSERT_TRUE(seen.contains("NameLost")) << seen.toStdString();

    AppFolders folders;
    QProcessEnvironment environment = folders.environment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    AppProcess app(environment);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForStarted()) << app.output().toStdString();
    ASSERT_TRUE(app.terminate());
    EXPECT_TRUE(app.exitedCleanly()) << app.output().toStdString();
    monitor.terminate();
    ASSERT_TRUE(monitor.waitForFinished(test::appExitLimitMs));
    // Read after the monitor has ended, so that its last lines are included. They join the earlier
    // output, and the whole run is searched as one.
    seen += monitor.readAll();

    const QStringList messages = monitoredMessages(seen);
    // Keeps the loop below from passing on nothing: had the app never reached this bus, there
    // would be no keyring message either.
    EXPECT_TRUE(messages.filter(QStringLiteral("string \"global.orrowin.stelvane.mac\"")).size() > 0)
        << "the app was on the bus";
    for (const QString& message : messages) {
        // The search covers the body as well as the header, so merely asking the bus whether a
        // keyring service exists counts too. Ignoring case catches interface names and object
        // paths in whatever spelling they use.
        EXPECT_FALSE(message.contains(QStringLiteral("secret"), Qt::CaseInsensitive)
            || message.contains(QStringLiteral("kwallet"), Qt::CaseInsensitive))
            << message.toStdString();
    }
}

TEST(AppSmokeTest, ANormalStartCreatesTheStoreAndTheNextStartReopensIt)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    {
        // The inner block destroys the process object before the test opens the same store itself.
        AppProcess app(folders.environment());
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.waitForStarted()) << app.output().toStdString();
        EXPECT_TRUE(QFileInfo::exists(folders.storePath()));
        ASSERT_TRUE(app.terminate());
        EXPECT_TRUE(app.exitedCleanly()) << app.output().toStdString();
    }
    // A session written between the runs must still be there after the second.
    {
        // This block likewise closes the test's container before the second start, so the app does
        // not open a store that the test still holds.
        auto container = ModelContainer::open(ModelConfiguration::local(folders.storePath()));
        ASSERT_TRUE(container.has_value());
        (*container)
            ->mainContext()
            .insert(PostureSession{.startDate = Date{700'000'000.0}, .endDate = Date{700'000'600.0}});
        ASSERT_TRUE((*container)->mainContext().save().has_value());
    }
    AppProcess again(folders.environment());
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(again.waitForStarted()) << again.output().toStdString();
    // The printed path has to be the one the first run created. Together with the check for
    // `temporary` below, this rules out a start that fell back to another store and looked normal
    // otherwise.
    EXPECT_TRUE(again.output().contains((QStringLiteral("Session store: ") + folders.storePath()).toUtf8()))
        << again.output().toStdString();
    EXPECT_FALSE(again.output().contains("temporary"));
    ASSERT_TRUE(again.terminate());
    EXPECT_TRUE(again.exitedCleanly()) << again.output().toStdString();
    // One is the session inserted between the runs. 0 would mean that it was lost, 2 that a start
    // added one, and -1 that the store could not be read.
    EXPECT_EQ(storedSessions(folders.storePath()), 1);
}

TEST(AppSmokeTest, ASecondCopyBringsTheFirstForwardAndLeavesTheStoreAlone)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    AppProcess first(folders.environment());
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitForStarted()) << first.output().toStdString();

    AppFolders secondFolders;
    QProcessEnvironment secondEnvironment = folders.environment();
    // The second copy shares the first one's data folder and bus but gets its own temporary
    // folder. A store it made there would then show up in `secondFolders` and not be mistaken for
    // the first copy's files.
    secondEnvironment.insert(QStringLiteral("TMPDIR"), secondFolders.tmp);
    AppProcess second(secondEnvironment);
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.waitForExit());
    EXPECT_TRUE(second.exitedCleanly()) << second.output().toStdString();
    EXPECT_TRUE(first.waitForOutput("Activated by another copy")) << first.output().toStdString();
    // The main window opened at launch, so the reopen raises it.
    EXPECT_TRUE(first.waitForOutput("Reopened: raising the open windows")) << first.output().toStdString();

    // The exact list shows that no second store appeared beside the first. The pattern must match
    // to the end of the name, so files with a longer suffix after `.store` are not counted.
    EXPECT_EQ(filesIn(folders.storeFolder(), QStringLiteral("*.store")), QStringList{QStringLiteral("Stelvane.store")});
    EXPECT_EQ(treeOf(secondFolders.root.path()), QStringList{});
    ASSERT_TRUE(first.terminate());
    EXPECT_TRUE(first.exitedCleanly()) << first.output().toStdString();
}

TEST(AppSmokeTest, SigintAndSighupEndARunningTestHostCleanly)
{
    STELVANE_REQUIRE_TEST_ENV();
    // Each signal gets new folders and a new process, since the one before has ended.
    for (const int number : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        AppFolders folders;
        AppProcess app(folders.testHostEnvironment());
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.waitForStarted()) << app.output().toStdString();
        ASSERT_TRUE(app.signal(number));
        EXPECT_TRUE(app.exitedCleanly()) << app.output().toStdString();
        // Both signals end a process by default. The printed line shows that the app caught the
        // signal and went through its own shutdown.
        EXPECT_TRUE(app.output().contains("Shutting down")) << app.output().toStdString();
    }
}

TEST(AppSmokeTest, WithoutASessionBusTheLockKeepsASecondCopyOut)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Both copies use this one environment and so the same runtime folder; that shared lock is all
    // that can keep them apart here.
    const QProcessEnvironment environment = withoutBus(folders.environment(), runtime.path());

    AppProcess first(environment);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitForStarted()) << first.output().toStdString();
    // A missing bus costs the app its notifications but does not stop it from starting.
    EXPECT_TRUE(first.output().contains("notifications are unavailable")) << first.output().toStdString();

    AppProcess second(environment);
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.waitForExit());
    // With a bus, the second copy hands over to the first and counts as a success. Here it has no
    // way to reach the first, so it reports an error instead.
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.output().contains("Stelvane is already running.")) << second.output().toStdString();

    ASSERT_TRUE(first.terminate());
    EXPECT_TRUE(first.exitedCleanly()) << first.output().toStdString();
}

TEST(AppSmokeTest, WithoutASessionBusALockThatCannotBeTakenStopsTheStart)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QProcessEnvironment environment = withoutBus(folders.environment(), runtime.path());
    // A folder where the lock file belongs: it opens for nobody.
    const QString lock = QDir(runtime.path()).filePath(QStringLiteral("global.orrowin.stelvane.mac.lock"));
    // Opening a folder for writing fails even for root, whereas a file with its permissions
    // removed would still open for root. The test therefore behaves the same under any user.
    ASSERT_TRUE(QDir().mkdir(lock));

    AppProcess app(environment);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForExit());
    EXPECT_EQ(app.exitCode(), 1) << app.output().toStdString();
    // The message has to name the path as well as the system's reason, so that a user can find
    // what blocks the start.
    EXPECT_TRUE(app.output().contains(lock.toUtf8())) << app.output().toStdString();
    EXPECT_TRUE(app.output().contains("Is a directory")) << app.output().toStdString();
    EXPECT_FALSE(app.output().contains("Stelvane started"));
    // Stopped before the store and the settings.
    EXPECT_EQ(treeOf(folders.root.path()), QStringList{});
}

// A second seat or a shared home: a copy with a runtime folder of its own, which cannot reach the
// running copy's bus, stays off the data folder that copy records into.
TEST(AppSmokeTest, ACopyWithARuntimeFolderOfItsOwnIsKeptOffAStoreInUse)
{
    STELVANE_REQUIRE_TEST_ENV();
    AppFolders folders;
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());

    AppProcess first(folders.environment());
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitForStarted()) << first.output().toStdString();

    // Same data folder, but a dead bus and another runtime folder: neither the bus name nor the
    // runtime lock can reveal the first copy. The refusal has to come from the data folder itself.
    AppProcess second(withoutBus(folders.environment(), runtime.path()));
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(
        second.output().contains(QStringLiteral("Stelvane is already running: another copy uses the data folder %1.")
                .arg(folders.storeFolder())
                .toUtf8()))
        << second.output().toStdString();
    // This line is printed for a store in use, so its absence shows that the second copy was
    // turned away before it got that far.
    EXPECT_FALSE(second.output().contains("Session store:")) << second.output().toStdString();

    ASSERT_TRUE(first.terminate());
    EXPECT_TRUE(first.exitedCleanly()) << first.output().toStdString();
    EXPECT_TRUE(first.output().contains("Shutting down")) << first.output().toStdString();

    // The lock goes with its copy.
    AppProcess later(withoutBus(folders.environment(), runtime.path()));
    // Uses the same settings as the refused copy. Its start shows that the running copy was the
    // obstacle, not the dead bus or the separate runtime folder.
    ASSERT_TRUE(later.start());
    ASSERT_TRUE(later.waitForStarted()) << later.output().toStdString();
    ASSERT_TRUE(later.terminate());
    EXPECT_TRUE(later.exitedCleanly()) << later.output().toStdString();
}

// The process that owns `name` on the session bus, when one does.
qint64 ownerOf(const QString& name)
{
    // A name without an owner makes the reply invalid and gives 0, which matches no running
    // process. The answer comes from the test's own session bus, so it is asked only in the round
    // where the app copies use that bus too.
    const auto pid = QDBusConnection::sessionBus().interface()->servicePid(name);
    return pid.isValid() ? qint64(pid.value()) : 0;
}

// As scripts/run starts it: a profile of its own, the user's bus and runtime folder. The demo
// runs beside the user's own copy, and a second demo brings the first demo forward.
TEST(AppSmokeTest, TheDemoRunsBesideTheUsersOwnCopyWithANameAndALockOfItsOwn)
{
    STELVANE_REQUIRE_TEST_ENV();
    for (const bool withBus : {true, false}) {
        SCOPED_TRACE(withBus ? "with a session bus" : "without one");
        AppFolders own;
        AppFolders demoProfile;
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        // Without a bus, all three copies get the same runtime folder. The user's copy and the
        // demo can then run together only if their locks have different names.
        const auto prepared = [&](const QProcessEnvironment& environment) {
            return withBus ? environment : withoutBus(environment, runtime.path());
        };

        AppProcess user(prepared(own.environment()));
        ASSERT_TRUE(user.start());
        ASSERT_TRUE(user.waitForStarted()) << user.output().toStdString();
        AppProcess demo(prepared(demoProfile.testHostEnvironment()));
        ASSERT_TRUE(demo.start({QStringLiteral("--demo")}));
        ASSERT_TRUE(demo.waitForStarted()) << demo.output().toStdString();
        if (withBus) {
            // The intents keep asking the user's own copy.
            EXPECT_EQ(ownerOf(QStringLiteral("global.orrowin.stelvane.mac")), user.processId());
            EXPECT_EQ(ownerOf(QStringLiteral("global.orrowin.stelvane.mac.demo")), demo.processId());
        }

        // Has the first demo's profile and options, so it must meet that demo and not the user's
        // copy.
        AppProcess secondDemo(prepared(demoProfile.testHostEnvironment()));
        ASSERT_TRUE(secondDemo.start({QStringLiteral("--demo")}));
        ASSERT_TRUE(secondDemo.waitForExit());
        // The two rounds end differently: over the bus the second demo wakes the first and exits
        // with success, while without one it can only report the lock and exit with 1.
        if (withBus) {
            EXPECT_TRUE(secondDemo.exitedCleanly()) << secondDemo.output().toStdString();
            EXPECT_TRUE(demo.waitForOutput("Activated by another copy")) << demo.output().toStdString();
        } else {
            EXPECT_EQ(secondDemo.exitCode(), 1);
            EXPECT_TRUE(secondDemo.output().contains("Stelvane is already running."))
                << secondDemo.output().toStdString();
        }

        ASSERT_TRUE(demo.terminate());
        EXPECT_TRUE(demo.exitedCleanly()) << demo.output().toStdString();
        ASSERT_TRUE(user.terminate());
        EXPECT_TRUE(user.exitedCleanly()) << user.output().toStdString();
        // Checked after the user's copy has exited, when its output is complete: neither demo may
        // have reached it at any time.
        EXPECT_FALSE(user.output().contains("Activated by another copy")) << user.output().toStdString();
    }
}

} // namespace
} // namespace stelvane
