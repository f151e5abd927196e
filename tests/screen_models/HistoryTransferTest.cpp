/*
 * Tests backup export and import, and failed file writes, through the history model. The model's
 * background jobs are collected in a list instead of being run, so a test decides when each step
 * happens: runWorker runs the waiting jobs on a real thread, and runQueued then delivers their
 * results to the model. An import into a file store takes two such turns, one to read and check
 * the file and one to insert. Tests step between those turns to store a session, destroy the model
 * or look at the phase.
 */
#include "app/screen_models/HistoryViewModel.h"
#include "app/storage/ModelStore.h"
#include "app/storage/SessionBackupDocument.h"
#include "app/storage/SessionTable.h"
#include "tests/screen_models/HistoryModelFixture.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace stelvane {
namespace {

using test::berlin;
using test::sessionAt;

// Stands as a base class of its own so that the folder exists before the store is opened in it and
// is removed after the store is gone.
struct TemporaryFolder {
    QTemporaryDir folder;
    // Builds the path only; nothing is created on disk.
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
};

// A history model whose file work waits until the test runs it, on a thread of its own.
class TransferFixture : public TemporaryFolder, public test::HistoryModelFixture {
protected:
    // Bases are built in the order they are listed, so path() already works while the
    // configuration for HistoryModelFixture is put together. With HistoryModelFixture listed
    // first, it would use a folder not yet constructed.
    explicit TransferFixture(bool inMemory)
        : HistoryModelFixture(
              inMemory ? ModelConfiguration::temporary() : ModelConfiguration::local(path("Stelvane.store")))
    {
    }

    std::unique_ptr<HistoryViewModel> makeTransferModel()
    {
        // The job list belongs to the fixture and the lambda holds this, so the model must not
        // outlive the fixture. The fixed appVersion is what the backup tests look for.
        return std::make_unique<HistoryViewModel>(HistoryViewModel::Sources{.history = m_history,
            .clock = m_clock,
            .calendars = m_calendars,
            .appVersion = QStringLiteral("1.2.3"),
            .runInBackground = [this](std::function<void()> job) { m_jobs.push_back(std::move(job)); }});
    }

    // Runs the waiting worker jobs to their end; their results wait in the event queue.
    void runWorker()
    {
        // The exchange empties m_jobs before the thread starts, so a job asked for later waits for
        // the next call.
        std::thread worker([jobs = std::exchange(m_jobs, {})] {
            for (const auto& job : jobs) {
                job();
            }
        });
        // Joining makes the step deterministic: the jobs are done on return, while the model has
        // not yet seen their results.
        worker.join();
    }

    // Drives an import to its end and returns the message of its result. It needs a model that
    // isn't importing, since a second import is refused.
    QString import(HistoryViewModel& model, const QString& file)
    {
        EXPECT_TRUE(model.importBackup(file));
        // A store file's sessions go in on a second job of the worker's, one in memory a
        // slice a turn.
        for (int turn = 0; turn < 100 && model.isImporting(); ++turn) {
            // Work first, then delivery: a delivered result may queue the next job, which the next
            // turn picks up. The limit of 100 turns makes an import that never ends fail instead
            // of hanging.
            runWorker();
            test::runQueued();
        }
        EXPECT_FALSE(model.isImporting());
        return model.transferResult() ? model.transferResult()->message() : QStringLiteral("(no result)");
    }

    qsizetype storedCopies(const QUuid& id)
    {
        const auto rows = context().fetch(SessionFetch::withId(id).withoutSeries());
        // A failed fetch gives -1, so it can't pass for an id that isn't stored.
        return rows ? static_cast<qsizetype>(rows->size()) : -1;
    }

    // Goes through the history, so it may include changes not yet committed; a failed read counts
    // as 0.
    qsizetype storedCount() { return m_history.allSessions().value_or(QList<PostureSession>{}).size(); }
    // Rows in the store, without the history's pending changes.
    qint64 committedRows() { return SessionTable::rowCount(context().database()).value_or(-1); }

    // Jobs in the order they were asked for. As a member of the derived fixture the list is
    // destroyed before the store, and jobs left in it never run.
    std::vector<std::function<void()>> m_jobs;
};

class HistoryTransferTest : public TransferFixture {
protected:
    HistoryTransferTest()
        : TransferFixture(false)
    {
    }
};

// A store in memory has no second connection: its import is added on the main thread.
class InMemoryTransferTest : public TransferFixture {
protected:
    InMemoryTransferTest()
        : TransferFixture(true)
    {
    }
};

// A store in memory has no second connection: its records are read on the main thread and
// handed over. A file store is read on the worker.
class HistoryRoundTripTest : public TransferFixture, public ::testing::WithParamInterface<bool> {
protected:
    HistoryRoundTripTest()
        : TransferFixture(GetParam())
    {
    }
};

// Runs the same steps over both kinds of store: import over identical sessions, into an empty
// history, and into one that holds half of the file.
TEST_P(HistoryRoundTripTest, anExportImportedAgainAddsNothingAndRestoresAnEmptyHistory)
{
    // Only the older session has samples, so the round trip covers a filled series and an empty
    // one.
    const QList<SessionSample> series{{5.0, 12.0, 7.5}, {10.0, 14.0, 8.0}};
    const PostureSession older = sessionAt(berlin(6, 10, 9), 600.0, series);
    const PostureSession newer = sessionAt(berlin(6, 11, 9));
    store({older, newer});
    const auto model = makeTransferModel();
    const QString both = path("both.stelvanebackup");
    ASSERT_TRUE(model->exportBackup(both));

    // Both ids are already stored, so the import succeeds without adding a row.
    EXPECT_EQ(import(*model, both), QStringLiteral("Nothing new to import"));
    EXPECT_EQ(storedCount(), 2);

    model->deleteAll();
    EXPECT_EQ(import(*model, both), QStringLiteral("2 sessions imported"));
    // An ASSERT, so that a failed import stops here, before the session looked up below is
    // dereferenced.
    ASSERT_EQ(model->sessions().size(), 2); // reloaded
    EXPECT_EQ(m_history.session(older.id)->samples(), series);

    // A backup ignores the selection, so the file written next holds both sessions despite its
    // name. The single session imported later is the newer one, because the older is stored again
    // first and counts as a duplicate.
    model->setSelection({newer.id});
    const QString one = path("one.stelvanebackup");
    ASSERT_TRUE(test::writeFile(one, model->makeBackupData().value()));
    model->deleteAll();
    // One session of the two goes into a history that holds the other.
    store({older});
    EXPECT_EQ(import(*model, one), QStringLiteral("1 session imported"));
    EXPECT_EQ(storedCount(), 2);
}

// The lambda names the runs, so the two end in /inAFile and /inMemory instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(Stores, HistoryRoundTripTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "inMemory" : "inAFile"; });

TEST_F(HistoryTransferTest, theWorkerCopiesTheLogOfItsImportBackIntoTheStoreFile)
{
    store({sessionAt(berlin(6, 10, 9)), sessionAt(berlin(6, 11, 9))});
    const auto model = makeTransferModel();
    const QString both = path("both.stelvanebackup");
    ASSERT_TRUE(model->exportBackup(both));
    model->deleteAll();
    EXPECT_EQ(import(*model, both), QStringLiteral("2 sessions imported"));

    // The store's file alone, without its log, holds what was imported.
    const QString copy = path("copy.store");
    // Copies the main file while the store is still open. Rows that were only in the log would be
    // absent from the copy, and the count below would not be 2.
    ASSERT_TRUE(QFile::copy(path("Stelvane.store"), copy));
    EXPECT_EQ(ModelStore::legacyRowCount(copy), 2);
}

TEST_F(HistoryTransferTest, aBackupHoldsTheWholeHistoryWithTheAppVersionWhateverIsSelected)
{
    store({sessionAt(berlin(6, 10, 9)), sessionAt(berlin(6, 11, 9)), sessionAt(berlin(6, 12, 9))});
    const auto model = makeTransferModel();
    // One of three sessions is selected, yet the documents below must hold all three.
    model->setSelection({model->sessions().first().id});
    const QString file = path("export.stelvanebackup");
    ASSERT_TRUE(model->exportBackup(file));

    const QByteArray made = model->makeBackupData().value();
    // Both ways out are decoded: the exported file and the bytes made in memory.
    for (const QByteArray& bytes : {test::readAll(file), made}) {
        const auto document = SessionBackupDocument::decode(bytes);
        ASSERT_TRUE(document.has_value());
        EXPECT_EQ(document->sessions.size(), 3);
        EXPECT_EQ(document->appVersion, QStringLiteral("1.2.3"));
    }
    // Equal to the byte, which includes the export time: nothing moves the virtual clock between
    // the two.
    EXPECT_EQ(test::readAll(file), made);
}

TEST_F(HistoryTransferTest, filesThatAreNoUsableBackupEndWithTheirOneLineAndChangeNothing)
{
    struct Row {
        const char* name;
        // A std::function rather than a function pointer, because the rows made by written capture
        // their name and bytes.
        std::function<QString(const TemporaryFolder&)> file;
        const char* message;
    };
    // Returns a function that writes the file when its row is run, not while the table is built.
    const auto written = [](const char* name, QByteArray bytes) {
        return [name, bytes](const TemporaryFolder& where) {
            const QString file = where.path(name);
            EXPECT_TRUE(test::writeFile(file, bytes));
            return file;
        };
    };
    // The JSON object is left open here, and each row that uses it adds its sessions and the
    // closing brace. An empty list has a message of its own; the record that ends an hour before
    // it starts is in a readable backup, so that import finishes with nothing imported.
    const QByteArray backupStart
        = R"({"format":"global.orrowin.stelvane.session-backup","schemaVersion":2,"exportedAt":"2025-01-05T12:00:00.000Z",)";
    const Row rows[] = {
        {"a missing file", [](const TemporaryFolder& f) { return f.path("gone.stelvanebackup"); },
            "That file couldn't be opened."},
        {"another JSON document", written("other.json", R"({"hello":"world"})"), "That isn't a Stelvane backup."},
        {"text that is not JSON", written("notes.txt", "Dear diary"), "That file isn't readable as a backup."},
        {"a newer schema",
            [](const TemporaryFolder&) {
                return QStringLiteral(STELVANE_TEST_DATA "/backup/newer-schema.stelvanebackup");
            },
            "That backup is newer than this version of Stelvane."},
        {"no sessions", written("empty.stelvanebackup", backupStart + R"("sessions":[]})"),
            "That backup has no sessions in it."},
        {"only invalid records",
            written("invalid.stelvanebackup",
                backupStart
                    + R"("sessions":[{"id":"11111111-1111-4111-8111-111111111111","startDate":"2025-01-04T10:00:00.000Z","endDate":"2025-01-04T09:00:00.000Z","goodPostureDuration":0,"poorPostureDuration":0,"warningCount":0,"longestGoodStreak":0,"longestPoorStreak":0,"averagePitchDelta":0,"sensitivityRaw":"balanced","averageNeckLoadKg":5.4,"samples":[],"breaksTaken":0}]})"),
            "No sessions imported"},
        // Sparse: refused by its size, without a byte of it being read.
        {"a file one byte over the limit",
            [](const TemporaryFolder& f) {
                QFile file(f.path("huge.stelvanebackup"));
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                EXPECT_TRUE(file.resize(SessionBackupDocument::maximumFileSize + 1));
                // The local QFile closes as the lambda returns, before the model opens the path.
                return file.fileName();
            },
            "That file is too large to be a backup."},
    };
    const PostureSession kept = sessionAt(berlin(6, 10, 9));
    store({kept});
    const auto model = makeTransferModel();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the result of the row before, so a stale message can't satisfy this one.
        model->setTransferResult(std::nullopt);
        EXPECT_EQ(import(*model, row.file(*this)), QString::fromLatin1(row.message));
        // The session stored beforehand must be the only one after each refused file.
        EXPECT_EQ(storedCount(), 1);
    }
}

TEST_F(HistoryTransferTest, anInsertThatCannotBeSavedAddsNothing)
{
    const auto model = makeTransferModel();
    store({sessionAt(berlin(6, 10, 9)), sessionAt(berlin(6, 11, 9))});
    const QString file = path("export.stelvanebackup");
    ASSERT_TRUE(model->exportBackup(file));
    model->deleteAll();
    // Set up last, since the trigger would also block the inserts that store makes. It isn't a
    // TEMP trigger, so it lives in the database itself and the worker's own connection meets it
    // too.
    ASSERT_TRUE(context()
            .database()
            .execute("CREATE TRIGGER full BEFORE INSERT ON ZPOSTURESESSION "
                     "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
            .has_value());

    EXPECT_EQ(import(*model, file), QStringLiteral("The sessions couldn't be saved."));
    const SessionBackupError* error = model->transferResult()->error();
    // The error is null when the result isn't a failure; the ASSERT stops the test before it is
    // dereferenced.
    ASSERT_NE(error, nullptr);
    // The trigger's text "disk is full" comes back as the first sentence, with a capital and a
    // full stop.
    EXPECT_EQ(error->recoverySuggestion(),
        QStringLiteral("Disk is full. Your history is exactly as it was before the import."));
    // The first failing insert must leave neither of the two sessions behind.
    EXPECT_EQ(storedCount(), 0);
    EXPECT_TRUE(model->sessions().isEmpty());
}

TEST_F(InMemoryTransferTest, aSessionStoredWhileTheFileWasCheckedIsNotAddedTwice)
{
    const PostureSession early = sessionAt(berlin(6, 10, 9));
    const PostureSession late = sessionAt(berlin(6, 11, 9));
    store({early, late});
    const auto model = makeTransferModel();
    const QString file = path("export.stelvanebackup");
    ASSERT_TRUE(model->exportBackup(file));
    model->deleteAll();

    ASSERT_TRUE(model->importBackup(file));
    runWorker(); // planned against an empty history
    // Comes between the check and the delivery of its result: the plan still counts both sessions
    // as new, so the add has to look again at what is stored.
    store({late});
    test::runQueued();

    EXPECT_EQ(model->transferResult()->message(), QStringLiteral("1 session imported"));
    // The stored session is the same as the one in the file, so it counts as a duplicate and not
    // as a conflict: of two planned, one is added.
    EXPECT_EQ(model->transferResult()->outcome()->duplicates, 1);
    EXPECT_EQ(model->transferResult()->outcome()->conflicts, 0);
    EXPECT_EQ(storedCopies(late.id), 1);
    EXPECT_EQ(storedCopies(early.id), 1);
}

TEST_F(HistoryTransferTest, anImportSaysItRunsPhaseByPhaseAndRefusesASecondUntilItEnds)
{
    store({sessionAt(berlin(6, 10, 9))});
    const auto model = makeTransferModel();
    const QString file = path("export.stelvanebackup");
    ASSERT_TRUE(model->exportBackup(file));
    std::vector<std::optional<HistoryViewModel::ImportPhase>> phases;
    // Connected after the export, so the list holds only what the import announces.
    QObject::connect(model.get(), &HistoryViewModel::changed, [&] { phases.push_back(model->importPhase()); });

    ASSERT_TRUE(model->importBackup(file));
    EXPECT_TRUE(model->isImporting());
    // The refused call must also leave no trace: a second reading phase would show up in the list
    // below.
    EXPECT_FALSE(model->importBackup(file));
    // The first job reads and checks, the second inserts. Between runWorker and runQueued the
    // model must look unchanged, because the result is still in the event queue.
    for (int job = 0; job < 2; ++job) {
        runWorker();
        EXPECT_TRUE(model->isImporting());
        EXPECT_FALSE(model->transferResult());
        test::runQueued();
    }

    using Phase = HistoryViewModel::ImportPhase;
    // Reading is announced by importBackup itself, checking and adding during the first turn, and
    // the empty phase at the end of the second. Adding is passed through even though the only
    // session is a duplicate.
    EXPECT_EQ(
        phases, (std::vector<std::optional<Phase>>{Phase::reading, Phase::checking, Phase::adding, std::nullopt}));
    EXPECT_FALSE(model->isImporting());
    EXPECT_EQ(model->transferResult()->message(), QStringLiteral("Nothing new to import"));
    EXPECT_EQ(m_jobs.size(), 0u); // the refused one never started
    // Once the first import has ended, a new one is accepted.
    EXPECT_TRUE(model->importBackup(file));
}

TEST_F(HistoryTransferTest, aModelGoneBeforeItsWorkerReturnsIsLeftAlone)
{
    store({sessionAt(berlin(6, 10, 9))});
    const QString file = path("export.stelvanebackup");
    // The temporary model lives until the end of this statement, which is enough because the
    // export is finished when the call returns.
    ASSERT_TRUE(makeTransferModel()->exportBackup(file));
    // Gone while the file is checked, or once the check is back and the insert is on its way.
    for (const int checksBeforeGoing : {0, 1}) {
        SCOPED_TRACE(checksBeforeGoing);
        auto model = makeTransferModel();
        // Also removes the session recorded at the end of the previous round, so both rounds start
        // empty and end with one row.
        model->deleteAll();
        ASSERT_TRUE(model->importBackup(file));
        for (int check = 0; check < checksBeforeGoing; ++check) {
            runWorker();
            test::runQueued();
        }
        // With 0 checks the reading job is still waiting; with 1 the insert job is. Neither may
        // reach the destroyed model or add a row.
        model.reset();

        runWorker();
        test::runQueued();
        EXPECT_EQ(storedCount(), 0);
        // The history holds no save for an insert that will never come.
        ASSERT_TRUE(m_history.recordSession(sessionAt(berlin(6, 12, 9))).has_value());
        // Counts committed rows, because a save still held back would be visible through the
        // history but not here.
        EXPECT_EQ(committedRows(), 1);
    }
}

// The worker's transaction holds the store's lock; a session finished meanwhile is saved once
// it ends, with no failure and no wait for the lock.
TEST_F(HistoryTransferTest, aSaveAskedForDuringTheInsertLandsAfterItWithoutAFailure)
{
    store({sessionAt(berlin(6, 10, 9)), sessionAt(berlin(6, 11, 9))});
    const auto model = makeTransferModel();
    const QString file = path("export.stelvanebackup");
    ASSERT_TRUE(model->exportBackup(file));
    model->deleteAll();
    ASSERT_TRUE(model->importBackup(file));
    // One turn takes the import through reading and checking. The insert job is now waiting in
    // m_jobs, so the session below is recorded before it runs.
    runWorker();
    test::runQueued();
    ASSERT_EQ(model->importPhase(), HistoryViewModel::ImportPhase::adding);

    const PostureSession finished = sessionAt(berlin(6, 12, 9));
    // Reports success although nothing is committed yet: the save is held back while the import is
    // adding, which the count of 0 rows shows.
    EXPECT_TRUE(m_history.recordSession(finished).has_value());
    EXPECT_FALSE(m_history.lastSaveFailed());
    EXPECT_EQ(committedRows(), 0);
    runWorker();
    test::runQueued();

    EXPECT_EQ(model->transferResult()->message(), QStringLiteral("2 sessions imported"));
    // The two imported sessions and the one recorded meanwhile.
    EXPECT_EQ(committedRows(), 3);
    EXPECT_FALSE(m_history.lastSaveFailed());
    EXPECT_EQ(model->sessions().size(), 3);
}

TEST_F(HistoryTransferTest, aFileThatCannotBeWrittenBecomesTheResult)
{
    store({sessionAt(berlin(6, 10, 9))});
    const auto model = makeTransferModel();
    // The folder in this path is never created, so the file can't be opened for writing.
    const QString nowhere = path("missing-folder/file");

    EXPECT_FALSE(model->exportCSV(nowhere));
    EXPECT_EQ(model->transferResult()->message(), QStringLiteral("The CSV file couldn't be saved."));
    EXPECT_EQ(model->transferResult()->error()->kind, SessionBackupError::Case::exportFailed);
    EXPECT_FALSE(model->transferResult()->error()->detail.isEmpty());

    EXPECT_FALSE(model->exportBackup(nowhere));
    // The second failure replaces the first one's result.
    EXPECT_EQ(model->transferResult()->message(), QStringLiteral("The backup couldn't be saved."));

    const QString csv = path("history.csv");
    ASSERT_TRUE(model->exportCSV(csv));
    // The file must hold the UTF-8 bytes of makeCSV with nothing added, line ends included.
    EXPECT_EQ(test::readAll(csv), model->makeCSV().toUtf8());
}

} // namespace
} // namespace stelvane
