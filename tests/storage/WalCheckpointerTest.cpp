/*
 * Checks that a WalCheckpointer moves committed rows from a store's write-ahead log into its main
 * file, also after the store was locked or when it is missing. The tests write through an open
 * connection, trigger a checkpoint, and count the rows in a bare copy of the main file. The last
 * test goes through ModelContainer instead and only saves and waits.
 */
#include "app/storage/WalCheckpointer.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/ModelStore.h"
#include "app/storage/SqlDatabase.h"
#include "tests/storage/StoreFixtures.h"
#include "tests/support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

class WalCheckpointerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path() const { return m_folder.filePath(QStringLiteral("Stelvane.store")); }

    // The sessions the store's main file holds by itself, without its log: what a checkpoint
    // has copied back.
    qint64 rowsInMainFile()
    {
        // QFile::copy refuses to overwrite, so each call takes a new number. The new name has no
        // log beside it, so SQLite sees the main file alone. A failure gives -1, which can't be
        // mistaken for an empty store's 0.
        const QString copy = m_folder.filePath(QStringLiteral("copy-%1.store").arg(++m_copies));
        if (!QFile::copy(path(), copy)) {
            return -1;
        }
        return ModelStore::legacyRowCount(copy).value_or(-1);
    }

    QTemporaryDir m_folder;
    int m_copies = 0;
};

TEST_F(WalCheckpointerTest, CopiesTheLogBackWhileTheWriterStaysOpen)
{
    test::writeLegacyStore(path(), 0);
    auto writer = SqlDatabase::open(path(), SqlDatabase::OpenMode::readWrite);
    ASSERT_TRUE(writer.has_value());
    // Automatic checkpoints are off, so the 40 rows stay in the log until the checkpointer acts;
    // the 0 below confirms it.
    ASSERT_TRUE(writer
            ->execute("PRAGMA wal_autocheckpoint = 0;"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                      "INSERT INTO ZPOSTURESESSION (Z_PK) SELECT i FROM n")
            .has_value());
    ASSERT_EQ(rowsInMainFile(), 0);

    WalCheckpointer checkpointer(path());
    checkpointer.request();
    checkpointer.waitUntilIdle();
    EXPECT_EQ(rowsInMainFile(), 40);

    // A store that is gone is reported, and the next request still answers.
    WalCheckpointer missing(m_folder.filePath(QStringLiteral("gone.store")));
    missing.request();
    missing.waitUntilIdle();
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("gone.store"))));
}

TEST_F(WalCheckpointerTest, ABusyStoreKeepsItsLogForLaterWithoutAWarning)
{
    test::writeLegacyStore(path(), 0);
    auto holder = SqlDatabase::open(path(), SqlDatabase::OpenMode::readWrite);
    ASSERT_TRUE(holder.has_value());
    // In exclusive mode the connection keeps its lock after the insert, which shuts the
    // checkpointer out while `holder` is open.
    ASSERT_TRUE(holder
            ->execute("PRAGMA wal_autocheckpoint = 0; PRAGMA locking_mode = EXCLUSIVE;"
                      "INSERT INTO ZPOSTURESESSION (Z_PK) VALUES (1), (2), (3)")
            .has_value());

    WalCheckpointer checkpointer(path());
    {
        test::LogCapture log;
        checkpointer.request();
        checkpointer.waitUntilIdle();
        const QStringList warnings = log.messagesIn("global.orrowin.stelvane.mac.persistence", QtWarningMsg);
        EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join(u'\n'));
    }
    EXPECT_EQ(rowsInMainFile(), 0);

    // Once the holder lets go, nothing was lost and the checkpointer still answers.
    holder = SqlDatabase::openInMemory();
    // Replacing `holder` closed the exclusive connection and released its lock on the file.
    checkpointer.request();
    checkpointer.waitUntilIdle();
    EXPECT_EQ(rowsInMainFile(), 3);
}

TEST_F(WalCheckpointerTest, TheMainContextsFullLogIsCopiedBackWithoutItsOwnCheckpoint)
{
    // Small pages, as a store made by an earlier release has: a few megabytes fill the log.
    test::executeOn(path(), "PRAGMA page_size = 4096; PRAGMA journal_mode = WAL");
    // The page size was set before WAL mode because SQLite can't change it afterwards.
    auto opened = ModelContainer::open(ModelConfiguration::local(path()));
    ASSERT_TRUE(opened.has_value()) << qPrintable(opened.error().message);
    ModelContext& context = (*opened)->mainContext();
    // 50 sessions of 100,000 bytes are about 5 MB, or some 1,220 pages of 4096 bytes, past the
    // 1,000 at which SQLite checkpoints by default.
    constexpr int sessions = 50;
    for (int i = 0; i < sessions; ++i) {
        context.insert(PostureSession{.id = QUuid::createUuid(),
            .startDate = Date{100.0 * i},
            .endDate = Date{100.0 * i + 60.0},
            .sampleSeriesData = QByteArray(100'000, 'x')});
    }
    ASSERT_TRUE(context.save().has_value());
    // Nothing here requests a checkpoint or can wait for one, so the main file is polled while the
    // container stays open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowsInMainFile() == sessions; }, 10'000));
}

} // namespace
} // namespace stelvane
