/*
 * Tests what becomes of a session when a run dies, quits after a failed save, or leaves a record
 * the next run can't read. Each test uses a real store file in a temporary folder, with the
 * running session's record beside it. Building a container reads that record, puts what it can
 * into the history and sets the recovery notice; destroying the container, reopening the store and
 * building again stands for the next start. A running session is kept in the record every minute,
 * which is why the sessions here last just over one. The last test checks the notice texts alone,
 * without a store.
 */
#include "app/engine/MacSessionManager.h"
#include "app/engine/SessionKeeper.h"
#include "app/foundation/PrivateFile.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/shell/StoreWarning.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/RunningSessionRecord.h"
#include "app/storage/SessionTable.h"
#include "tests/shell/ContainerFixture.h"
#include "tests/support/RefusedSaves.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// The app over a store file, started again after a run that ended without saving everything.
class SessionRecoveryTest : public test::ContainerFixture {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // folder.
        ASSERT_TRUE(m_folder.isValid());
        reopen();
    }

    QString storePath() const { return m_folder.filePath(QStringLiteral("Stelvane.store")); }
    // Makes a new handle on the same path at each call, so tests look at the file itself and not
    // at anything the container holds.
    RunningSessionRecord record() const { return RunningSessionRecord(RunningSessionRecord::pathBeside(storePath())); }
    // The process ended; the next one opens the store afresh.
    void reopen()
    {
        // The old store is let go before the file is opened again, as it would be when a process
        // ends. Tests destroy the container built on it before they call this.
        store.reset();
        store = ModelContainer::open(ModelConfiguration::local(storePath())).value();
    }
    // A failed count gives -1, which can't be mistaken for an empty table.
    qint64 savedRows() { return SessionTable::rowCount(store->mainContext().database()).value_or(-1); }
    void refuseSaves() { ASSERT_TRUE(test::refuseSaves(store->mainContext().database())); }
    void acceptSaves() { ASSERT_TRUE(test::acceptSaves(store->mainContext().database())); }

    // Calibrates, starts and runs a session of `seconds` in a started container.
    void runSession(AppContainer& container, double seconds)
    {
        calibrate(container);
        container.start();
        container.session().startMonitoring();
        ASSERT_TRUE(container.session().isMonitoring());
        holdLevel(seconds);
    }

    QTemporaryDir m_folder;
};

TEST_F(SessionRecoveryTest, TheSessionOfARunThatDiedIsStoredAtOnceAndToldUntilTheNextSessionHasEnded)
{
    // Lasts 1800 seconds, the sum of its 1500 good and 300 poor ones.
    const PostureSession running{
        .startDate = start.addingSeconds(-3000.0),
        .endDate = start.addingSeconds(-1200.0),
        .goodPostureDuration = 1500.0,
        .poorPostureDuration = 300.0,
        .warningCount = 4,
    };
    // Written before any container exists, as if an earlier run had left it behind.
    ASSERT_TRUE(record().write({.keptAt = running.endDate, .running = running, .unsaved = {}}).has_value());

    auto container = build();
    // The screens built with the container read it already.
    ASSERT_FALSE(container->dashboard().recentSessions().isEmpty());
    EXPECT_EQ(container->dashboard().recentSessions().front().id, running.id);
    EXPECT_EQ(container->historyStore().session(running.id)->warningCount, 4);
    // The record goes once its session is in the history; if it stayed, the next start would
    // recover the session again.
    EXPECT_FALSE(QFile::exists(record().path()));
    // The time named is the end of the recovered session, 20 minutes before the fixture's start.
    // The character before PM is a narrow no-break space, which the comparison needs exactly.
    const QString notice = QStringLiteral(
        "Stelvane ended unexpectedly during your last session. The session up to Mar 8, 9:06\u202FPM was recovered.");
    EXPECT_EQ(container->recoveryNotice(), notice);
    EXPECT_EQ(storeWarning(*container), notice);

    // The headset still sends, so a session starts by itself within a second: the notice stays
    // for the whole of it, and past a stop before it counted.
    calibrate(*container);
    container->start();
    platform.headMotion->connectHeadset();
    test::settle();
    // Nothing here calls startMonitoring: the connected headset alone must bring the session
    // about.
    holdLevel(1.0);
    ASSERT_TRUE(container->session().isMonitoring());
    EXPECT_EQ(storeWarning(*container), notice);
    // Brings the session to about 31 seconds, too short to count as finished, so stopping it must
    // not clear the notice.
    holdLevel(30.0);
    container->session().stopMonitoring();
    EXPECT_EQ(storeWarning(*container), notice);

    // Once a session of a minute has ended, that one is the last session.
    container->session().startMonitoring();
    holdLevel(61.0);
    // Passing the minute is not enough by itself; the notice goes only when the session is
    // stopped.
    EXPECT_EQ(container->recoveryNotice(), notice);
    container->session().stopMonitoring();
    ASSERT_TRUE(container->lastFinishedSessionID().has_value());
    EXPECT_EQ(container->recoveryNotice(), std::nullopt);
    EXPECT_EQ(storeWarning(*container), std::nullopt);
    container->shutdown();
    container.reset();

    // The next start finds nothing to recover.
    reopen();
    container = build();
    EXPECT_EQ(container->recoveryNotice(), std::nullopt);
    const auto stored = store->mainContext().fetch(SessionFetch::withId(running.id));
    // Exactly one row: the recovered session outlived the second start and was not stored twice.
    EXPECT_EQ(stored.value().size(), 1u);
}

TEST_F(SessionRecoveryTest, ARecordThatCannotBeUsedIsToldAndNotWrittenOver)
{
    const PostureSession running{.startDate = start.addingSeconds(-600.0), .endDate = start.addingSeconds(-60.0)};
    const QByteArray whole = RunningSessionRecord::encode({.keptAt = start, .running = running, .unsaved = {}}).value();
    QByteArray later = whole;
    // Changes only the version number, so the record is whole and differs from a readable one in
    // nothing else. This depends on the exact text that encode writes.
    later.replace("\"version\":1", "\"version\":2");
    const QString damaged = QStringLiteral("Stelvane couldn't read what it kept of your last session, so nothing was "
                                           "recovered from it. The file was kept as %1.");
    const struct {
        const char* name;
        QByteArray text;
        // Where the record goes: kept aside, or left for the version that wrote it.
        bool setAside;
    } rows[] = {
        {"cut short", whole.chopped(9), true},
        {"a later version's", later, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Saves the raw text straight to the record's path, since the record's own write would
        // only produce a readable one.
        ASSERT_TRUE(PrivateFile::save(record().path(), row.text).has_value());
        auto container = build();
        const QStringList aside = QDir(m_folder.path()).entryList({QStringLiteral("Stelvane.store.session.damaged-*")});
        // Guards the use of aside.front() below. The second row expects no copy at all, which
        // holds because the first row removes its own at the end.
        ASSERT_EQ(aside.size(), row.setAside ? 1 : 0);
        const std::optional<QString> notice = row.setAside
            ? damaged.arg(m_folder.filePath(aside.front()))
            : QStringLiteral("A newer version of Stelvane kept a session that this version can't read. It was left "
                             "in place for that version.");
        EXPECT_EQ(container->recoveryNotice(), notice);
        EXPECT_EQ(storeWarning(*container), notice);
        // Nothing of an unusable record may reach the history, even where most of its text is
        // intact.
        EXPECT_FALSE(container->historyStore().session(running.id).has_value());

        // A session long enough to be kept every minute, and a quit.
        runSession(*container, 70.0);
        // In the first row this is the new run's own record, its path free again since the damaged
        // one was moved. In the second it is still the later version's file, which this run must
        // leave alone even while it has a session to keep.
        EXPECT_TRUE(QFile::exists(record().path()));
        container->shutdown();
        container.reset();
        if (row.setAside) {
            QFile copy(m_folder.filePath(aside.front()));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            // The copy must hold the same bytes as before, cut end included.
            EXPECT_EQ(copy.readAll(), row.text);
            EXPECT_FALSE(QFile::exists(record().path())) << "this run's own record went with its save";
            ASSERT_TRUE(copy.remove());
        } else {
            QFile left(record().path());
            ASSERT_TRUE(left.open(QIODevice::ReadOnly));
            EXPECT_EQ(left.readAll(), row.text);
            // Clears the path, as the first row does with its copy, so that nothing is left over
            // for another row.
            ASSERT_TRUE(left.remove());
        }
    }
}

// Whether the disk has room again when the user quits after a save that failed.
class QuitAfterAFailedSaveTest : public SessionRecoveryTest, public ::testing::WithParamInterface<bool> { };

TEST_P(QuitAfterAFailedSaveTest, TheSessionIsInTheHistoryAfterTheNextStart)
{
    const bool freed = GetParam();
    auto container = build();
    refuseSaves();
    // At 90 seconds the session is long enough to count, so it gets an id although its save is
    // refused.
    runSession(*container, 90.0);
    container->session().stopMonitoring();
    ASSERT_TRUE(container->historyStore().lastSaveFailed());
    ASSERT_TRUE(container->lastFinishedSessionID().has_value());
    const QUuid id = *container->lastFinishedSessionID();
    if (freed) {
        acceptSaves();
    }

    // Quitting, before the minute's retry came.
    container->shutdown();
    container.reset();
    // With room again, the shutdown itself saves the session: one row and no record. With the disk
    // still full there is no row, and the record has to carry the session over to the next start.
    EXPECT_EQ(savedRows(), freed ? 1 : 0);
    EXPECT_EQ(QFile::exists(record().path()), !freed);

    reopen();
    container = build();
    // Both cases must end with a single row. Saves were never accepted again in the full case, so
    // this also relies on the refusal ending when the store is reopened.
    EXPECT_EQ(savedRows(), 1);
    EXPECT_TRUE(container->historyStore().session(id).has_value());
    EXPECT_FALSE(QFile::exists(record().path()));
    // The notice appears only if the session had to come back through the record; a save that
    // worked at quit needs no mention.
    EXPECT_EQ(container->recoveryNotice(),
        freed ? std::nullopt
              : std::optional(
                    QStringLiteral("A session that couldn't be saved before Stelvane quit is now in your history.")));
}

// The function gives each case a readable suffix, which test filters can use.
INSTANTIATE_TEST_SUITE_P(Disk, QuitAfterAFailedSaveTest, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "freed" : "stillFull"; });

TEST_F(SessionRecoveryTest, ARunningSessionThatCannotBeKeptIsShownWhereSaveFailuresAre)
{
    auto container = build();
    std::optional<QString> shown;
    // Declared after the value the callback writes to, so it is destroyed before it.
    QObject context;
    followStoreWarning(*container, &context, [&shown](const std::optional<QString>& warning) { shown = warning; });
    // A folder where the record belongs: it cannot be put in place.
    ASSERT_TRUE(QDir().mkdir(record().path()));
    // One second past the minute, so the first attempt to keep the session has been made and has
    // failed on the folder.
    runSession(*container, 61.0);
    const auto failure = container->sessionKeeper().keepingFailure();
    ASSERT_TRUE(failure);
    // Builds the expected text from the same failure, so this checks that the warning is passed
    // on; the next line checks its wording.
    EXPECT_EQ(shown, storeWarning({.sessionKeepingFailure = failure}));
    EXPECT_TRUE(shown && shown->contains(QStringLiteral("can't be kept safe")));

    ASSERT_TRUE(QDir().rmdir(record().path()));
    // One more minute brings the next attempt. With the folder gone it succeeds, and the warning
    // must be withdrawn without a restart.
    holdLevel(60.0);
    EXPECT_EQ(shown, std::nullopt);
    EXPECT_TRUE(QFile::exists(record().path()));
    container->shutdown();
}

TEST_F(SessionRecoveryTest, RunsThatCannotComeBackKeepNoRecord)
{
    const struct {
        const char* name;
        bool keepsRecord;
        bool screenshotMode;
        StoreFacts facts;
    } rows[] = {
        {"test host", false, false, {}},
        {"screenshots", true, true, {}},
        {"temporary store", true, false, {.isTemporary = true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // These switches belong to the fixture and are set before build.
        keepsSessionRecord = row.keepsRecord;
        screenshots = row.screenshotMode;
        // A record an earlier run left is not this run's to take either.
        ASSERT_TRUE(record().write({.keptAt = start, .running = PostureSession{}, .unsaved = {}}).has_value());
        auto container = build(row.facts);
        EXPECT_EQ(container->recoveryNotice(), std::nullopt);
        EXPECT_TRUE(QFile::exists(record().path()));
        // The earlier run's record has served its purpose. Unless it is removed, the check after
        // the session couldn't tell it from one written by this run.
        ASSERT_TRUE(record().remove().has_value());
        // Past the minute at which an ordinary run would have written its record.
        runSession(*container, 70.0);
        EXPECT_FALSE(QFile::exists(record().path()));
        container->shutdown();
    }
}

TEST(RecoveryNotice, SaysWhatCameBackInTheUsersZoneAndLocale)
{
    // Only the end date is set, as that is the one detail of the session the notice names.
    const PostureSession running{.endDate = Date{700'000'000.0}};
    // The date and time follow this calendar's zone and locale, giving 8. März, 21:26, while the
    // sentence around them stays English.
    const Calendar berlin = test::calendarIn("Europe/Berlin", Qt::Monday, QLocale(QStringLiteral("de_DE")));
    using Reason = RunningSessionRecord::Unusable::Reason;
    const QString died = QStringLiteral(
        "Stelvane ended unexpectedly during your last session. The session up to 8. März, 21:26 was recovered.");
    // One unsaved session and several get different sentences, and a running session's sentence
    // comes before theirs. For a damaged record, the sentence that names the file appears only if
    // there is a path to the copy.
    const struct {
        const char* name;
        RunningSessionRecord::Recovery recovered;
        std::optional<QString> notice;
    } rows[] = {
        {"nothing", {}, std::nullopt},
        {"the running session", {.running = running}, died},
        {"one unsaved", {.running = std::nullopt, .unsavedCount = 1},
            QStringLiteral("A session that couldn't be saved before Stelvane quit is now in your history.")},
        {"both", {.running = running, .unsavedCount = 3},
            died + QStringLiteral(" 3 sessions that couldn't be saved before Stelvane quit are now in your history.")},
        {"a damaged record kept aside",
            {.unusable = Reason::damaged, .keptAsidePath = QStringLiteral("/data/Stelvane.store.session.damaged-x")},
            QStringLiteral("Stelvane couldn't read what it kept of your last session, so nothing was recovered from "
                           "it. The file was kept as /data/Stelvane.store.session.damaged-x.")},
        // No copy to name where it could not be moved.
        {"a damaged record left", {.unusable = Reason::damaged},
            QStringLiteral(
                "Stelvane couldn't read what it kept of your last session, so nothing was recovered from it.")},
        {"a later version's record", {.unusable = Reason::laterVersion},
            QStringLiteral("A newer version of Stelvane kept a session that this version can't read. It was left in "
                           "place for that version.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(recoveryNotice(row.recovered, berlin), row.notice);
    }
    // After whatever is wrong now.
    EXPECT_EQ(storeWarning({.historySaveFailed = true, .recoveryNotice = QStringLiteral("Recovered.")}),
        QStringLiteral(
            "A change to your history couldn't be saved. Check free disk space, then try again. Recovered."));
}

} // namespace
} // namespace stelvane
