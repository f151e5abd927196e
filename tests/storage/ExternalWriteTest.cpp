#include "app/storage/ExternalWrite.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SessionTable.h"
#include "app/storage/SqlDatabase.h"
#include "app/storage/SqlTransaction.h"
#include "tests/storage/BackupTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace stelvane {
namespace {

TEST(ExternalWriteTest, AWriteCalledOffBeforeItBeganNeverRunsAndStillReportsItsEnd)
{
    int ended = 0;
    ExternalWrite write([&ended] { ++ended; });
    write.callOffAndWait(); // nothing runs: returns at once
    bool ran = false;
    EXPECT_FALSE(write.run([&ran] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(write.stillWanted());
    EXPECT_EQ(ended, 1);
}

// A history over a store file, and a worker that holds the file's write lock through a
// connection of its own, as an import's insert does.
class HeldLockTest : public ::testing::Test {
protected:
    enum class Ending { commitsWhenReleased, rollsBackWhenCalledOff };

    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // Starts the worker and returns once it holds the lock with one row of its own written.
    void holdTheLock(const std::shared_ptr<ExternalWrite>& write, Ending ending)
    {
        std::promise<void> holding;
        m_worker = std::thread([this, write, ending, &holding] {
            write->run([&] {
                auto database = SqlDatabase::open(file(), SqlDatabase::OpenMode::readWrite).value();
                auto transaction = SqlTransaction::begin(database).value();
                auto insertion = SessionTable::prepareInsertion(database).value();
                EXPECT_TRUE(SessionTable::insert(database, insertion, m_workersSession).has_value());
                holding.set_value();
                if (ending == Ending::commitsWhenReleased) {
                    m_release.get_future().wait();
                    EXPECT_TRUE(transaction.commit().has_value());
                    return;
                }
                while (write->stillWanted()) {
                    std::this_thread::yield();
                }
            });
        });
        holding.get_future().wait();
    }

    QString file() const { return m_folder.filePath(QStringLiteral("Stelvane.store")); }
    // Rows committed to the store; pending changes of the history are not among them.
    qint64 committedRows() { return SessionTable::rowCount(m_container->mainContext().database()).value_or(-1); }
    static void deliverQueuedCalls() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    QTemporaryDir m_folder;
    std::unique_ptr<ModelContainer> m_container = ModelContainer::open(ModelConfiguration::local(file())).value();
    VirtualScheduler m_clock{test::march13};
    HistoryStore m_history{m_container->mainContext(), m_clock,
        Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("en_US")))};
    const PostureSession m_workersSession = test::validRecord().makeSession();
    const PostureSession m_finished = test::validRecord().makeSession();
    std::promise<void> m_release;
    std::thread m_worker;
};

TEST_F(HeldLockTest, ASaveWhileTheLockIsHeldElsewhereLandsAfterItsEndWithoutAFailure)
{
    const auto write = m_history.beginExternalWrite();
    ASSERT_TRUE(write);
    EXPECT_FALSE(m_history.beginExternalWrite()); // one at a time
    holdTheLock(write, Ending::commitsWhenReleased);

    // Without waiting for the lock: it would take the busy time-out, then fail.
    EXPECT_TRUE(m_history.recordSession(m_finished).has_value());
    EXPECT_FALSE(m_history.lastSaveFailed());
    EXPECT_EQ(committedRows(), 0);
    EXPECT_TRUE(m_history.session(m_finished.id).has_value()); // pending, and seen

    m_release.set_value();
    m_worker.join();
    EXPECT_EQ(committedRows(), 1);
    deliverQueuedCalls(); // the end of the outside write
    EXPECT_EQ(committedRows(), 2);
    EXPECT_FALSE(m_history.lastSaveFailed());
    // Saves go straight to the store again, and the next outside write may begin.
    ASSERT_TRUE(m_history.recordSession(test::validRecord().makeSession()).has_value());
    EXPECT_EQ(committedRows(), 3);
    EXPECT_TRUE(m_history.beginExternalWrite());
}

TEST_F(HeldLockTest, CallingOffForQuittingWaitsForTheRollbackWritesTheHeldSaveAndRefusesLaterWrites)
{
    const auto write = m_history.beginExternalWrite();
    ASSERT_TRUE(write);
    holdTheLock(write, Ending::rollsBackWhenCalledOff);
    EXPECT_TRUE(m_history.recordSession(m_finished).has_value());

    // Returns once the worker has rolled back: the held save has the store to itself.
    m_history.callOffExternalWrites();
    EXPECT_EQ(committedRows(), 1);
    EXPECT_FALSE(m_history.lastSaveFailed());
    const auto stored = SessionTable::fetch(m_container->mainContext().database(), SessionFetch::withId(m_finished.id));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), 1u);

    EXPECT_FALSE(m_history.beginExternalWrite());
    m_worker.join();
    deliverQueuedCalls(); // the late end changes nothing
    EXPECT_EQ(committedRows(), 1);
}

} // namespace
} // namespace stelvane
