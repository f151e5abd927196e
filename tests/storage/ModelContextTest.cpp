/*
 * Tests the model context over a store file on disk. Inserts and removals wait in memory until
 * save writes them in one transaction, and meanwhile fetches merge them with the stored rows.
 * Counting the rows of the file by its path gives the committed state to compare with. The later
 * tests turn to reads and statements that are kept for reuse, and change the file through a second
 * connection to show that nothing outdated is served.
 */
#include "app/foundation/VirtualScheduler.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/ModelStore.h"
#include "tests/storage/StoreFixtures.h"
#include "tests/support/TestCalendar.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace stelvane {
namespace {

// The start, in seconds since the reference date, doubles as the label by which expected lists
// name a session.
PostureSession sessionStarting(double start, QUuid id = QUuid::createUuid())
{
    return PostureSession{
        .id = id, .startDate = Date{start}, .endDate = Date{start + 60.0}, .goodPostureDuration = 60.0};
}

// Keeps the order of the fetch, which is newest start first, so the expected lists run downwards.
std::vector<double> startsOf(const std::vector<StoredSession>& sessions)
{
    std::vector<double> starts;
    for (const StoredSession& stored : sessions) {
        starts.push_back(stored.session.startDate.secondsSinceReference);
    }
    return starts;
}

// The folder is declared before the container and so is destroyed after it: the store is closed
// before its directory is deleted.
class ModelContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        auto opened = ModelContainer::open(ModelConfiguration::local(path()));
        ASSERT_TRUE(opened.has_value()) << qPrintable(opened.error().message);
        m_container = std::move(*opened);
    }

    QString path() const { return m_folder.filePath(QStringLiteral("Stelvane.store")); }
    ModelContext& context() { return m_container->mainContext(); }
    // What another reader of the file sees.
    qint64 rowsOnDisk() const { return ModelStore::legacyRowCount(path()).value_or(-1); }
    // A failed fetch gives -1.0, which no test uses as a start, so it cannot pass for an empty
    // result.
    std::vector<double> fetchedStarts(const SessionFetch& request)
    {
        auto fetched = context().fetch(request);
        return fetched ? startsOf(*fetched) : std::vector<double>{-1.0};
    }
    // The trigger belongs to the context's connection and stops inserts only. Deletes still go
    // through, which lets a test make a save fail half way.
    void refuseInserts()
    {
        ASSERT_TRUE(context()
                .database()
                .execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ZPOSTURESESSION "
                         "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
                .has_value());
    }
    void acceptInserts() { ASSERT_TRUE(context().database().execute("DROP TRIGGER refuse").has_value()); }

    QTemporaryDir m_folder;
    std::unique_ptr<ModelContainer> m_container;
};

TEST_F(ModelContextTest, ChangesArePendingUntilSaveButFetchesSeeThem)
{
    const qint64 key = context().insert(sessionStarting(100.0));
    // Pending records have negative keys and stored rows positive ones, so a temporary key cannot
    // hit a row by chance.
    EXPECT_LT(key, 0);
    EXPECT_TRUE(context().hasChanges());
    EXPECT_EQ(fetchedStarts(SessionFetch::all()), std::vector<double>{100.0});
    EXPECT_EQ(rowsOnDisk(), 0);

    ASSERT_TRUE(context().save().has_value());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(rowsOnDisk(), 1);

    // The saved record is a row now: its temporary key is forgotten and names nothing, and
    // the row is removed by the key a fetch gives.
    context().remove(key);
    EXPECT_FALSE(context().hasChanges());
    const qint64 stored = context().fetch(SessionFetch::all())->front().key;
    EXPECT_GT(stored, 0);
    context().remove(stored);
    EXPECT_TRUE(context().fetch(SessionFetch::all())->empty());
    // A removal waits for the save just as an insert does: the fetch no longer shows the row, but
    // the file still holds it.
    EXPECT_EQ(rowsOnDisk(), 1);
    ASSERT_TRUE(context().save().has_value());
    EXPECT_EQ(rowsOnDisk(), 0);
}

TEST_F(ModelContextTest, AFailedSaveWritesNothingAndTheNextSaveRetriesEverything)
{
    context().insert(sessionStarting(100.0));
    ASSERT_TRUE(context().save().has_value());
    const qint64 saved = context().fetch(SessionFetch::all())->front().key;

    refuseInserts();
    // A removal that would succeed is paired with an insert that is refused, to show that a save
    // takes effect as a whole or not at all.
    context().remove(saved);
    context().insert(sessionStarting(200.0));
    auto failed = context().save();
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().message.contains(QStringLiteral("disk is full")));
    EXPECT_TRUE(context().hasChanges());
    // The context goes on showing the intended state, with 100 gone and 200 present, while the
    // file still has the row of 100.
    EXPECT_EQ(fetchedStarts(SessionFetch::all()), std::vector<double>{200.0});
    // The deletion was undone with the rest of the transaction.
    EXPECT_EQ(rowsOnDisk(), 1);

    acceptInserts();
    ASSERT_TRUE(context().save().has_value());
    EXPECT_FALSE(context().hasChanges());
    // The count is one as before, but the row is another: 100 was deleted and 200 written by the
    // same save.
    EXPECT_EQ(rowsOnDisk(), 1);
    EXPECT_EQ(fetchedStarts(SessionFetch::all()), std::vector<double>{200.0});
}

TEST_F(ModelContextTest, RollbackDiscardsEverythingAndDiscardInsertsOnlyThoseGiven)
{
    context().insert(sessionStarting(100.0));
    ASSERT_TRUE(context().save().has_value());
    const qint64 saved = context().fetch(SessionFetch::all())->front().key;

    context().remove(saved);
    const qint64 kept = context().insert(sessionStarting(200.0));
    const qint64 dropped = context().insert(sessionStarting(300.0));
    // Only the insert of 300 is withdrawn; the pending removal of 100 and the insert of 200 stay.
    context().discardInserts({dropped});
    EXPECT_EQ(fetchedStarts(SessionFetch::all()), std::vector<double>{200.0});

    context().rollback();
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(fetchedStarts(SessionFetch::all()), std::vector<double>{100.0});
    context().remove(kept); // a discarded key names nothing
    ASSERT_TRUE(context().save().has_value());
    // The row of 100 is still there, because its removal was rolled back and the discarded key
    // matched nothing.
    EXPECT_EQ(rowsOnDisk(), 1);
}

TEST_F(ModelContextTest, EveryFieldSurvivesTheStoreAndTheSeriesIsLeftOutOnRequest)
{
    // The values differ from field to field, so two swapped columns would show up in the
    // comparison. The capital in "Strict" checks that the text is stored as given.
    const PostureSession original{
        .id = QUuid::createUuid(),
        .startDate = Date{123456.789},
        .endDate = Date{125000.25},
        .goodPostureDuration = 1200.5,
        .poorPostureDuration = 300.25,
        .warningCount = 7,
        .longestGoodStreak = 600.125,
        .longestPoorStreak = 90.5,
        .averagePitchDelta = -0.125,
        .sensitivityRaw = QStringLiteral("Strict"),
        .averageNeckLoadKg = 8.75,
        .sampleSeriesData = QByteArrayLiteral(R"([{"elapsed":5,"pitchDegrees":12.5,"neckLoadKg":9}])"),
        .breaksTaken = 2,
    };
    context().insert(original);
    context().insert(sessionStarting(1.0)); // empty series, pending
    ASSERT_TRUE(context().save().has_value());
    // Stays pending and has a series that is not empty, so the request without series below is
    // tested on a record in memory as well as on rows.
    context().insert(
        PostureSession{.id = QUuid::createUuid(), .startDate = Date{2.0}, .sampleSeriesData = QByteArrayLiteral("[]")});

    auto full = context().fetch(SessionFetch::withId(original.id));
    ASSERT_TRUE(full.has_value());
    ASSERT_EQ(full->size(), 1u);
    EXPECT_EQ(test::storedFields(full->front().session), test::storedFields(original));

    auto summaries = context().fetch(SessionFetch::all().withoutSeries());
    ASSERT_TRUE(summaries.has_value());
    EXPECT_EQ(startsOf(*summaries), (std::vector<double>{123456.789, 2.0, 1.0}));
    EXPECT_TRUE(std::ranges::all_of(
        *summaries, [](const StoredSession& stored) { return stored.session.sampleSeriesData.isEmpty(); }));
    EXPECT_EQ(summaries->front().session.averageNeckLoadKg, 8.75);
}

TEST_F(ModelContextTest, StartRangeIncludesItsStartExcludesItsEndAndMergesPendingRecords)
{
    for (const double start : {99.0, 100.0, 150.0}) {
        context().insert(sessionStarting(start));
    }
    ASSERT_TRUE(context().save().has_value());
    // The range asked for is 100 to 200. The stored 99.0 falls just short of it, the stored 100.0
    // sits on its included start and the pending 200.0 on its excluded end.
    context().insert(sessionStarting(199.0));
    context().insert(sessionStarting(120.0));
    context().insert(sessionStarting(200.0));

    // 150 and 100 come from rows, 199 and 120 from pending records; the result has to be sorted
    // across both, not one group after the other.
    EXPECT_EQ(fetchedStarts(SessionFetch::startingIn(Date{100.0}, Date{200.0})),
        (std::vector<double>{199.0, 150.0, 120.0, 100.0}));
    EXPECT_EQ(fetchedStarts(SessionFetch::startingIn(Date{100.0}, Date{200.0}).withoutSeries()),
        (std::vector<double>{199.0, 150.0, 120.0, 100.0}));
}

// The history's read of every session is answered again from the last one until the store
// changes: by this connection's own statements of any kind, by a save, by another
// connection, or by a change still pending.
TEST_F(ModelContextTest, ARepeatedReadOfEveryoneSeesEachKindOfChange)
{
    VirtualScheduler clock{Date{1000.0}};
    const HistoryStore history(context(), clock, test::calendarIn("Europe/Berlin"));
    const auto readStarts = [&history] {
        std::vector<double> starts;
        const auto sessions = history.allSessions();
        // As with fetchedStarts, -1.0 marks a failed read, which the last step of the test
        // expects.
        if (!sessions) {
            return std::vector<double>{-1.0};
        }
        for (const PostureSession& session : *sessions) {
            starts.push_back(session.startDate.secondsSinceReference);
        }
        return starts;
    };
    context().insert(sessionStarting(100.0));
    ASSERT_TRUE(context().save().has_value());
    ASSERT_EQ(readStarts(), std::vector<double>{100.0});

    // The changes run in order on the same store, so each expected list is the state after all the
    // steps up to it.
    struct Change {
        const char* name;
        std::function<void()> make;
        std::vector<double> expected;
    };
    auto other = SqlDatabase::open(path(), SqlDatabase::OpenMode::readWrite);
    ASSERT_TRUE(other.has_value());
    const std::vector<Change> changes{
        {"a statement of this connection",
            [&] {
                ASSERT_TRUE(context().database().execute("UPDATE ZPOSTURESESSION SET ZSTARTDATE = 200").has_value());
            },
            {200.0}},
        {"a save",
            [&] {
                context().insert(sessionStarting(300.0));
                ASSERT_TRUE(context().save().has_value());
            },
            {300.0, 200.0}},
        {"another connection's commit",
            [&] { ASSERT_TRUE(other->execute("UPDATE ZPOSTURESESSION SET ZSTARTDATE = ZSTARTDATE + 1").has_value()); },
            {301.0, 201.0}},
        {"a change rolled back",
            [&] {
                // The rows end up as they were, so the read must show neither the deletion nor a
                // failure.
                ASSERT_TRUE(context().database().execute("BEGIN; DELETE FROM ZPOSTURESESSION; ROLLBACK").has_value());
            },
            {301.0, 201.0}},
        {"a pending insert", [&] { context().insert(sessionStarting(400.0)); }, {400.0, 301.0, 201.0}},
        {"that insert saved", [&] { ASSERT_TRUE(context().save().has_value()); }, {400.0, 301.0, 201.0}},
        {"a pending delete",
            [&] { context().remove(context().fetch(SessionFetch::all().withoutSeries())->front().key); },
            {301.0, 201.0}},
    };
    for (const Change& change : changes) {
        change.make();
        EXPECT_EQ(readStarts(), change.expected) << change.name;
        // The first read has to notice the change; the second may be answered from the kept result
        // and has to agree with it.
        EXPECT_EQ(readStarts(), change.expected) << change.name << ", read again";
    }

    // A schema change that hides the table is an error, not the last answer.
    ASSERT_TRUE(context().database().execute("ALTER TABLE ZPOSTURESESSION RENAME TO hidden").has_value());
    EXPECT_EQ(readStarts(), std::vector<double>{-1.0});
    EXPECT_TRUE(history.lastReadFailed());
}

// A statement dropped part way through its rows is kept for its next use, reset: it neither
// holds the connection to an old view of the store nor keeps its parameters.
TEST_F(ModelContextTest, AKeptStatementStartsAfreshAtItsNextUse)
{
    for (const double start : {100.0, 200.0}) {
        context().insert(sessionStarting(start));
    }
    ASSERT_TRUE(context().save().has_value());
    SqlDatabase& database = context().database();
    // Uses the same text as the statements prepared directly below, so that they compete for the
    // same kept statement. The handle goes out of scope on return, which frees it for the next
    // use.
    const auto countFrom = [&database](double start) -> qint64 {
        auto statement = database.prepare("SELECT COUNT(*) FROM ZPOSTURESESSION WHERE ZSTARTDATE >= ?1");
        if (!statement) {
            return -1;
        }
        statement->bind(1, start);
        return statement->stepOntoRow("counting") ? statement->columnInt64(0) : -1;
    };
    {
        auto partWay = database.prepare("SELECT COUNT(*) FROM ZPOSTURESESSION WHERE ZSTARTDATE >= ?1");
        ASSERT_TRUE(partWay.has_value());
        partWay->bind(1, 150.0);
        // The statement now stands on its row and has not run to its end. Left like that, it would
        // keep a read of the store open.
        ASSERT_TRUE(partWay->stepOntoRow("counting").has_value());
        // A second copy of the same text while the first is in use.
        EXPECT_EQ(countFrom(0.0), 2);
    }
    auto other = SqlDatabase::open(path(), SqlDatabase::OpenMode::readWrite);
    ASSERT_TRUE(other.has_value());
    // Only the start date is given, which is all that the counting statement looks at.
    ASSERT_TRUE(other->execute("INSERT INTO ZPOSTURESESSION (ZSTARTDATE) VALUES (300)").has_value());
    // Three rows show that the connection sees the other one's commit. The next count, from 250,
    // finds only the new row at 300, so the earlier parameter is replaced.
    EXPECT_EQ(countFrom(0.0), 3);
    EXPECT_EQ(countFrom(250.0), 1);
    // Unbound, the parameter is NULL again, which matches nothing.
    auto unbound = database.prepare("SELECT COUNT(*) FROM ZPOSTURESESSION WHERE ZSTARTDATE >= ?1");
    // COUNT gives a row even when nothing matches, so the step succeeds with 0. Had the last bound
    // value of 250 been kept, the result would be 1.
    ASSERT_TRUE(unbound && unbound->stepOntoRow("counting"));
    EXPECT_EQ(unbound->columnInt64(0), 0);
}

TEST_F(ModelContextTest, IdentityIsNotUniqueInTheStore)
{
    const QUuid id = QUuid::createUuid();
    context().insert(sessionStarting(1.0, id));
    ASSERT_TRUE(context().save().has_value());
    context().insert(sessionStarting(2.0, id));
    context().insert(sessionStarting(3.0));
    // First a row and a pending record share the identifier, after the save two rows do; the
    // answer is the same. The session at 3.0 has an identifier of its own and stays out.
    EXPECT_EQ(fetchedStarts(SessionFetch::withId(id)), (std::vector<double>{2.0, 1.0}));
    ASSERT_TRUE(context().save().has_value());
    EXPECT_EQ(fetchedStarts(SessionFetch::withId(id)), (std::vector<double>{2.0, 1.0}));
}

} // namespace
} // namespace stelvane
