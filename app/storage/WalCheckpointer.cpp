#include "app/storage/WalCheckpointer.h"

#include "app/foundation/Logging.h"
#include "app/storage/SqlDatabase.h"

#include <sqlite3.h>

#include <optional>
#include <utility>

namespace stelvane {

namespace {

std::optional<SqlDatabase> openForCheckpoints(const QString& storeFile)
{
    auto opened = SqlDatabase::open(storeFile, SqlDatabase::OpenMode::readWrite);
    if (!opened) {
        qCWarning(lcPersistence) << "Cannot open the store to copy its log back:" << opened.error().message;
        return std::nullopt;
    }
    return std::move(*opened);
}

void checkpoint(SqlDatabase& database)
{
    // PASSIVE copies what no reader still needs and never waits for a lock; what it leaves is
    // copied by a later checkpoint.
    auto copied = database.execute("PRAGMA wal_checkpoint(PASSIVE)");
    if (copied) {
        return;
    }
    // Busy means another connection holds the store or is copying the log back itself (the
    // last one to close does): nothing is lost, the log stays until a later copy.
    if ((copied.error().sqliteCode & 0xff) == SQLITE_BUSY) {
        qCDebug(lcPersistence) << "Log left for a later copy; the store is busy:" << copied.error().message;
        return;
    }
    qCWarning(lcPersistence) << "Copying the store's log back failed:" << copied.error().message;
}

} // namespace

WalCheckpointer::WalCheckpointer(QString storeFile)
    : m_storeFile(std::move(storeFile))
{
}

WalCheckpointer::~WalCheckpointer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void WalCheckpointer::request()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_requested += 1;
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
        }
    }
    m_wake.notify_all();
}

void WalCheckpointer::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    const quint64 wanted = m_requested;
    m_served.wait(lock, [&] { return m_done >= wanted; });
}

void WalCheckpointer::checkpointNow(const QString& storeFile)
{
    if (auto database = openForCheckpoints(storeFile)) {
        checkpoint(*database);
    }
}

void WalCheckpointer::run()
{
    std::optional<SqlDatabase> database;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || m_done < m_requested; });
        if (m_done == m_requested) {
            break;
        }
        const quint64 serving = m_requested;
        lock.unlock();
        if (!database) {
            database = openForCheckpoints(m_storeFile);
        }
        if (database) {
            checkpoint(*database);
        }
        lock.lock();
        m_done = serving;
        m_served.notify_all();
    }
    lock.unlock();
    // Closed here, on its own thread: when it is the last connection, SQLite copies the rest
    // of the log back and removes it.
    database.reset();
}

} // namespace stelvane
