#include "app/storage/SqlDatabase.h"

#include "app/foundation/RegularFile.h"
#include "app/storage/StatementShelf.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <limits>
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

// The file's links resolved; for a file not there yet, its folder's, since SQLite makes it
// where they lead.
QString resolvedPath(const QString& path)
{
    const QFileInfo file(path);
    if (const QString resolved = file.canonicalFilePath(); !resolved.isEmpty()) {
        return resolved;
    }
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? path : folder + u'/' + file.fileName();
}

} // namespace

std::expected<QString, StoreError> SqlDatabase::checkedPath(const QString& path)
{
    const QString resolved = resolvedPath(path);
    for (const QString& suffix :
        {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        const QString file = resolved + suffix;
        // Only the kind is judged here; a file that cannot be opened for another reason is
        // SQLite's to report.
        const auto opened = RegularFile::open(file, std::numeric_limits<qint64>::max());
        using Cause = RegularFile::Failure::Cause;
        if (!opened && (opened.error().cause == Cause::folder || opened.error().cause == Cause::notRegular)) {
            // The store by the name it was given, not by where a link leads; a side file where
            // SQLite would look for it.
            return std::unexpected(StoreError{QStringLiteral("cannot open %1: %2")
                    .arg(suffix.isEmpty() ? path : file, opened.error().description(0))});
        }
    }
    return resolved;
}

SqlDatabase::SqlDatabase(sqlite3* db)
    : m_shelf(std::make_unique<StatementShelf>())
    , m_db(db)
{
}

std::expected<SqlDatabase, StoreError> SqlDatabase::open(const QString& path, OpenMode mode)
{
    const auto checked = checkedPath(path);
    if (!checked) {
        return std::unexpected(checked.error());
    }
    // The path checked holds no link, and SQLite refuses one that appears in it meanwhile.
    const QString& file = *checked;
    constexpr int common = oneThreadAtATime | SQLITE_OPEN_NOFOLLOW;
    sqlite3* db = nullptr;
    int result = SQLITE_OK;
    if (mode != OpenMode::readOnly) {
        const int create = mode == OpenMode::readWriteCreate ? SQLITE_OPEN_CREATE : 0;
        result = sqlite3_open_v2(
            QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | create | common, nullptr);
    } else if (hasSideFiles(file)) {
        result = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY | common, nullptr);
    } else {
        QUrl uri = QUrl::fromLocalFile(file);
        uri.setQuery(QStringLiteral("immutable=1"));
        result = sqlite3_open_v2(
            uri.toEncoded().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | common, nullptr);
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
