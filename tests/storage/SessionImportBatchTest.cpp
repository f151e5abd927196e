/*
 * Checks that an import plan reaches the history as a whole or not at all. A batch begins on an
 * open history and is written in slices, each call returning an empty optional until the last one
 * commits and hands over the counts. The same plan can also be written through a store file's
 * path, with a callback that is asked whether to go on. The tests look at the history between the
 * steps, interrupt the work by other changes, failures and refusals, and compare table rows,
 * visible sessions and the revision number.
 */
#include "app/storage/SessionImportBatch.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SessionTable.h"
#include "tests/storage/BackupTestSupport.h"
#include "tests/support/FileEvents.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace stelvane {
namespace {

// A history over a store in memory, or in a file when `folder` is given.
class ImportBatchTest : public ::testing::Test {
protected:
    void open(const ModelConfiguration& configuration)
    {
        // The history was built on the old container's context, so it must be destroyed before
        // that container is replaced.
        m_history.reset();
        m_container = ModelContainer::open(configuration).value();
        m_history = std::make_unique<HistoryStore>(m_container->mainContext(), m_clock,
            Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("en_US"))));
    }
    // Tests start with a store in memory; those that need a file call open() again with a path.
    void SetUp() override { open(ModelConfiguration::temporary()); }

    HistoryStore& history() { return *m_history; }
    // A failed count gives -1, which cannot be mistaken for an empty table.
    qint64 rows() { return SessionTable::rowCount(m_container->mainContext().database()).value_or(-1); }
    qsizetype visible() { return history().allSessions().value_or(QList<PostureSession>{}).size(); }

    // A plan of `count` records an hour apart, each with `points` points.
    static SessionImportOutcome::Plan planOf(int count, int points = 3)
    {
        SessionImportOutcome::Plan plan;
        for (int i = 0; i < count; ++i) {
            SessionBackupRecord record = test::validRecord();
            // Starts lie 3,600 s apart and each session lasts 3,000 s, so neighbours leave a gap
            // of 600 s. The length matches the good record's own, which keeps its durations and
            // streaks within the limits.
            record.startDate = test::march13.addingSeconds(3600.0 * (i + 1));
            record.endDate = record.startDate.addingSeconds(3000.0);
            record.samples.clear();
            for (int p = 0; p < points; ++p) {
                record.samples.append({5.0 * (p + 1), 10.0 + std::sin(p), 9.0});
            }
            plan.toInsert.append(record);
        }
        return plan;
    }

    // One record a call, as when every slice runs out of time at once.
    static std::expected<std::optional<SessionImportOutcome>, SessionBackupError> writeOne(SessionImportBatch& batch)
    {
        // A deadline of 0 has expired before the call begins. A call still writes one record
        // before it looks at the time, so a batch makes progress however short its slices are.
        return batch.writeSome(QDeadlineTimer(0));
    }

    // Members are destroyed in reverse order: the history goes first, then the container and the
    // clock it was built on. Reordering them would leave the history with references to destroyed
    // objects.
    VirtualScheduler m_clock{test::march13};
    std::unique_ptr<ModelContainer> m_container;
    std::unique_ptr<HistoryStore> m_history;
};

TEST_F(ImportBatchTest, SlicesAreHiddenUntilTheLastOneCommitsThemAll)
{
    // One day later. The planned records start one, two and three hours after the base date, so
    // this count would include them as soon as they became visible.
    const Date later = test::march13.addingSeconds(86'400.0);
    ASSERT_TRUE(history().insertSessions({test::validRecord().makeSession()}).has_value());
    // Read after the preparing insert, so that the comparison below measures the batch alone.
    const qint64 revision = history().revision();
    auto batch = SessionImportBatch::begin(history(), planOf(3)).value();

    for (int slice = 0; slice < 2; ++slice) {
        const auto written = writeOne(*batch);
        ASSERT_TRUE(written.has_value());
        // Three records at one per call: the first two calls succeed but have no outcome yet, and
        // the third returns it.
        EXPECT_FALSE(written->has_value()) << slice;
        EXPECT_EQ(visible(), 1);
        EXPECT_EQ(history().countOfSessionsBefore(later, QUuid()).value_or(-1), 1);
        EXPECT_EQ(history().revision(), revision);
    }
    const auto last = writeOne(*batch);
    ASSERT_TRUE(last.has_value() && last->has_value());
    EXPECT_EQ((*last)->imported, 3);
    EXPECT_EQ(visible(), 4);
    EXPECT_EQ(history().countOfSessionsBefore(later, QUuid()).value_or(-1), 4);
    // The commit counts as one change of the history, not as three.
    EXPECT_EQ(history().revision(), revision + 1);
}

TEST_F(ImportBatchTest, ARecordStoredSinceThePlanIsCountedAsTheHistorysCopyAndNotAddedAgain)
{
    SessionImportOutcome::Plan plan = planOf(2);
    PostureSession differing = plan.toInsert[1].makeSession();
    differing.warningCount += 1;
    // Both sessions enter the history after the plan was made, so the plan still lists them for
    // insertion. The batch has to check each identifier again when it writes.
    ASSERT_TRUE(history().insertSessions({plan.toInsert[0].makeSession(), differing}).has_value());

    auto batch = SessionImportBatch::begin(history(), std::move(plan)).value();
    const auto outcome = batch->writeSome(QDeadlineTimer(QDeadlineTimer::Forever));

    ASSERT_TRUE(outcome.has_value() && outcome->has_value());
    EXPECT_EQ((*outcome)->imported, 0);
    EXPECT_EQ((*outcome)->duplicates, 2);
    // The changed nudge count makes one of the two duplicates a conflict as well. Conflicts are a
    // part of the duplicates, not an addition to them, and the stored copy stays.
    EXPECT_EQ((*outcome)->conflicts, 1);
    EXPECT_EQ(rows(), 2);
}

// A change of the history while the batch is open commits the batch first: nothing waits for
// the import, and nothing of it escapes a deletion.
TEST_F(ImportBatchTest, AChangeWhileTheBatchIsOpenCommitsTheBatchFirst)
{
    auto batch = SessionImportBatch::begin(history(), planOf(3)).value();
    ASSERT_TRUE(writeOne(*batch).has_value());
    ASSERT_TRUE(history().recordSession(test::validRecord().makeSession()).has_value());
    // One slice had been written when the new session was recorded. The batch then wrote its other
    // two records and committed, so there are 3 + 1 = 4 rows.
    EXPECT_EQ(rows(), 4);
    // The batch is already finished, but its next call still delivers the outcome, so the caller's
    // loop ends in the usual way.
    const auto outcome = writeOne(*batch);
    ASSERT_TRUE(outcome.has_value() && outcome->has_value());
    EXPECT_EQ((*outcome)->imported, 3);

    auto second = SessionImportBatch::begin(history(), planOf(3)).value();
    ASSERT_TRUE(writeOne(*second).has_value());
    // The batch is committed first and its rows are deleted with the rest. Otherwise the two
    // records still waiting could appear after the user had cleared the history.
    history().deleteAll();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(visible(), 0);
    EXPECT_TRUE(writeOne(*second).has_value());
}

TEST_F(ImportBatchTest, ABatchThatFailsOrIsDroppedLeavesTheHistoryAsItWas)
{
    ASSERT_TRUE(history().insertSessions({test::validRecord().makeSession()}).has_value());
    const qint64 revision = history().revision();

    {
        // The inner scope destroys the batch after one written record, which must take that record
        // back.
        auto dropped = SessionImportBatch::begin(history(), planOf(3)).value();
        ASSERT_TRUE(writeOne(*dropped).has_value());
    }
    EXPECT_EQ(rows(), 1);

    // The third insert fails.
    ASSERT_TRUE(m_container->mainContext()
            .database()
            .execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ZPOSTURESESSION "
                     "WHEN (SELECT COUNT(*) FROM ZPOSTURESESSION) >= 3 BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
            .has_value());
    // The table holds one row at this point. Two inserts bring it to three, and the trigger then
    // refuses the third. A temporary trigger belongs to one connection, so this works because the
    // batch writes through the history's own.
    auto failing = SessionImportBatch::begin(history(), planOf(3)).value();
    std::expected<std::optional<SessionImportOutcome>, SessionBackupError> written;
    do {
        // Goes on while calls succeed without an outcome, so it ends on the failure, or on an
        // outcome if the insert is not refused.
        written = writeOne(*failing);
    } while (written && !written->has_value());
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind, SessionBackupError::Case::saveFailed);
    EXPECT_TRUE(written.error().detail.contains(QStringLiteral("disk is full")));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(visible(), 1);
    EXPECT_EQ(history().revision(), revision);
    // The store takes the next batch.
    ASSERT_TRUE(m_container->mainContext().database().execute("DROP TRIGGER refuse").has_value());
    // The failed batch object still exists here, which shows that the failure itself ended its
    // hold on the store.
    auto next = SessionImportBatch::begin(history(), planOf(1)).value();
    EXPECT_TRUE(next->writeSome(QDeadlineTimer(QDeadlineTimer::Forever)).has_value());
    EXPECT_EQ(rows(), 2);
}

// Over a file the import is written on a worker, through a connection of its own.
TEST_F(ImportBatchTest, AWriteOfItsOwnChecksAgainstTheStoreAndStoresAllOrNothing)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Stelvane.store"));
    open(ModelConfiguration::local(file));
    const SessionImportOutcome::Plan plan = planOf(3);
    ASSERT_TRUE(history().insertSessions({plan.toInsert[0].makeSession()}).has_value());

    // Asked at the start, before each of the two new sessions, and before the commit.
    int asked = 0;
    // The answer is yes for the first three questions and no for the fourth, just before the
    // commit. By then both new sessions have been written, so this refusal tests that finished
    // inserts are undone.
    const auto calledOff = SessionImportBatch::write(file, plan, [&asked] { return ++asked < 4; });
    ASSERT_FALSE(calledOff.has_value());
    EXPECT_EQ(calledOff.error().kind, SessionBackupError::Case::saveFailed);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(rows(), 1);

    // The same plan is used again. One of its sessions is in the store with equal details, which
    // gives two imports, one duplicate and no conflict.
    const auto outcome = SessionImportBatch::write(file, plan, [] { return true; });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->imported, 2);
    EXPECT_EQ(outcome->duplicates, 1);
    EXPECT_EQ(outcome->conflicts, 0);
    EXPECT_EQ(visible(), 3);

    // SQLite can create a database when it opens a path that does not exist. An import must fail
    // instead and leave no new file behind.
    const auto missing
        = SessionImportBatch::write(folder.filePath(QStringLiteral("none.store")), plan, [] { return true; });
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, SessionBackupError::Case::saveFailed);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("none.store"))));
}

TEST_F(ImportBatchTest, AnImportOnAWorkerIsOnTheDiskWhenItsOutcomeIsGiven)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Stelvane.store"));
    open(ModelConfiguration::local(file));
    // Created after the store is opened and before the import, so that the import's own connection
    // is observed.
    const test::FileEvents events; // sees the connection the import opens

    ASSERT_TRUE(SessionImportBatch::write(file, planOf(3), [] { return true; }).has_value());
    const std::vector<std::string> seen = events.events();
    // An index below the list's size means the entry was found. SQLite keeps its write-ahead log
    // beside the database under the same name with "-wal" added.
    EXPECT_LT(test::FileEvents::find(seen, "/Stelvane.store-wal"), seen.size());
}

} // namespace
} // namespace stelvane
