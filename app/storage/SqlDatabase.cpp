#include "app/storage/SqlDatabase.h"

#include "app/storage/StatementShelf.h"

#include <QFile>
#include <QUrl>

#include <sqlite3.h>

#include <utility>

namespace stelvane {

namespace {

// Long enough for another instance's short write to finish, short enough for the main thread.
constexpr int busyTimeoutMilliseconds = 1000;

// A read-only connection to a WAL database normally creates "-wal" and "-shm" beside it. When
// neither side file exists everything is in the main file, and opening it as immutable reads
// it without creating or touching anything.
bool hasSideFiles(const QString& path)
{
    return QFile::exists(path + QStringLiteral("-wal")) || QFile::exists(path + QStringLiteral("-journal"));
}

std::expected<SqlDatabase, StoreError> failOpen(sqlite3* db, int result, const QString& path)
{
    StoreError error = SqlDatabase::errorFrom(db, result);
    error.message = QStringLiteral("cannot open %1: %2").arg(path, error.message);
    sqlite3_close_v2(db);
    return std::unexpected(error);
}

// A connection is used by one thread at a time (each thread that reads or writes the store
// opens its own), so SQLite need not lock it around every call: a row of a fetch makes a
// dozen calls.
constexpr int oneThreadAtATime = SQLITE_OPEN_NOMUTEX;

} // namespace

SqlDatabase::SqlDatabase(sqlite3* db)
    : m_shelf(std::make_unique<StatementShelf>())
    , m_db(db)
{
}

std::expected<SqlDatabase, StoreError> SqlDatabase::open(const QString& path, OpenMode mode)
{
    sqlite3* db = nullptr;
    int result = SQLITE_OK;
    if (mode != OpenMode::readOnly) {
        const int create = mode == OpenMode::readWriteCreate ? SQLITE_OPEN_CREATE : 0;
        result = sqlite3_open_v2(
            QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | create | oneThreadAtATime, nullptr);
    } else if (hasSideFiles(path)) {
        result = sqlite3_open_v2(
            QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | oneThreadAtATime, nullptr);
    } else {
        QUrl uri = QUrl::fromLocalFile(path);
        uri.setQuery(QStringLiteral("immutable=1"));
        result = sqlite3_open_v2(
            uri.toEncoded().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | oneThreadAtATime, nullptr);
    }
    if (result != SQLITE_OK) {
        return failOpen(db, result, path);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
    return SqlDatabase(db);
}

std::expected<SqlDatabase, StoreError> SqlDatabase::openInMemory()
{
    sqlite3* db = nullptr;
    const int result
        = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | oneThreadAtATime, nullptr);
    if (result != SQLITE_OK) {
        return failOpen(db, result, QStringLiteral(":memory:"));
    }
    sqlite3_extended_result_codes(db, 1);
    return SqlDatabase(db);
}

SqlDatabase::SqlDatabase(SqlDatabase&& other) noexcept
    : m_shelf(std::move(other.m_shelf))
    , m_committedToLog(std::move(other.m_committedToLog))
    , m_db(std::exchange(other.m_db, nullptr))
{
}

SqlDatabase& SqlDatabase::operator=(SqlDatabase&& other) noexcept
{
    if (this != &other) {
        close();
        m_shelf = std::move(other.m_shelf);
        m_committedToLog = std::move(other.m_committedToLog);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

SqlDatabase::~SqlDatabase()
{
    close();
}

void SqlDatabase::close()
{
    m_shelf.reset();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_committedToLog.reset();
}

std::expected<void, StoreError> SqlDatabase::execute(SqlText sql)
{
    char* message = nullptr;
    const int result = sqlite3_exec(m_db, sql.text, nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        StoreError error{message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(result)), result};
        sqlite3_free(message);
        return std::unexpected(error);
    }
    return {};
}

std::expected<SqlStatement, StoreError> SqlDatabase::prepare(SqlText sql)
{
    if (const auto kept = m_shelf->statements.find(sql.text); kept != m_shelf->statements.end()) {
        sqlite3_stmt* statement = kept->second;
        m_shelf->statements.erase(kept);
        return SqlStatement(m_db, statement, m_shelf.get(), sql.text);
    }
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare_v2(m_db, sql.text, -1, &statement, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::unexpected(errorFrom(m_db, result));
    }
    return SqlStatement(m_db, statement, m_shelf.get(), sql.text);
}

qint64 SqlDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

std::expected<SqlDatabase::ChangeStamp, StoreError> SqlDatabase::changeStamp()
{
    // data_version moves with other connections' commits only; this connection's own changes
    // show in its row count, or in the schema's version.
    auto statement = prepare("SELECT data_version, schema_version FROM pragma_data_version, pragma_schema_version");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    if (auto row = statement->stepOntoRow("reading the store's versions"); !row) {
        return std::unexpected(row.error());
    }
    return ChangeStamp{.dataVersion = statement->columnInt64(0),
        .schemaVersion = statement->columnInt64(1),
        .rowsChanged = sqlite3_total_changes64(m_db)};
}

void SqlDatabase::onCommitToLog(std::function<void(int pages)> committed)
{
    m_committedToLog = std::make_unique<std::function<void(int)>>(std::move(committed));
    // Replaces the automatic checkpoint, which is a hook of the same kind.
    sqlite3_wal_hook(
        m_db,
        [](void* context, sqlite3*, const char*, int pages) {
            (*static_cast<std::function<void(int)>*>(context))(pages);
            return SQLITE_OK;
        },
        m_committedToLog.get());
}

QString SqlDatabase::filePath() const
{
    const char* path = sqlite3_db_filename(m_db, "main");
    return path ? QFile::decodeName(path) : QString();
}

StoreError SqlDatabase::errorFrom(sqlite3* db, int result)
{
    // The connection's message describes its latest failure with detail; without a connection
    // only the code's text is known.
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    return StoreError{QString::fromUtf8(message), result};
}

} // namespace stelvane
