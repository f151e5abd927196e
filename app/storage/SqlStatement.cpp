/*
 * Runs one prepared SQLite statement and hands it back for reuse when its owner is done. Values
 * are bound first, by parameter numbers that start at 1, then each step moves to a row whose
 * columns are read by numbers that start at 0. A failed bind is remembered and surfaces at the
 * next step, so binds can be chained without checks. To run the statement again, reset it and bind
 * anew. On destruction it goes to the connection's shelf, where SqlDatabase::prepare looks before
 * compiling the same text.
 */
#include "app/storage/SqlStatement.h"

#include "app/storage/SqlDatabase.h"
#include "app/storage/StatementShelf.h"

#include <sqlite3.h>

#include <utility>

namespace stelvane {

SqlStatement::SqlStatement(sqlite3* db, sqlite3_stmt* statement, StatementShelf* shelf, const char* text)
    : m_db(db)
    , m_statement(statement)
    , m_shelf(shelf)
    , m_text(text)
{
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_shelf(std::exchange(other.m_shelf, nullptr))
    , m_text(std::exchange(other.m_text, nullptr))
    , m_bindError(std::exchange(other.m_bindError, 0))
{
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    if (this != &other) {
        // The statement held so far must be given up before its pointer is overwritten, or it
        // would be neither shelved nor finalized.
        release();
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_shelf = std::exchange(other.m_shelf, nullptr);
        m_text = std::exchange(other.m_text, nullptr);
        m_bindError = std::exchange(other.m_bindError, 0);
    }
    return *this;
}

SqlStatement::~SqlStatement()
{
    release();
}

void SqlStatement::release()
{
    // Nothing is held after a move or an earlier release.
    if (m_statement == nullptr) {
        return;
    }
    // Reset first: a statement part way through its rows holds the read lock.
    sqlite3_reset(m_statement);
    // The next user of a shelved statement starts with every parameter NULL, and the copied texts
    // and blobs are freed.
    sqlite3_clear_bindings(m_statement);
    // The shelf holds one statement per key. When two with the same text are in use at once, the
    // first released is kept, and the second finds the place taken and is finalized.
    if (m_shelf == nullptr || !m_shelf->statements.try_emplace(m_text, m_statement).second) {
        sqlite3_finalize(m_statement);
    }
    m_statement = nullptr;
}

void SqlStatement::noteBind(int result)
{
    // The first failure is kept, since later ones in the same chain would hide where the trouble
    // began.
    if (result != SQLITE_OK && m_bindError == 0) {
        m_bindError = result;
    }
}

SqlStatement& SqlStatement::bind(int index, double value)
{
    noteBind(sqlite3_bind_double(m_statement, index, value));
    return *this;
}

SqlStatement& SqlStatement::bind(int index, qint64 value)
{
    noteBind(sqlite3_bind_int64(m_statement, index, value));
    return *this;
}

SqlStatement& SqlStatement::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `utf8` is gone when
    // this returns.
    noteBind(sqlite3_bind_text64(
        m_statement, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqlStatement& SqlStatement::bind(int index, const QByteArray& value)
{
    // A null pointer would bind SQL NULL; an empty series is stored as an empty blob.
    static const char empty = 0;
    const char* bytes = value.isEmpty() ? &empty : value.constData();
    noteBind(
        sqlite3_bind_blob64(m_statement, index, bytes, static_cast<sqlite3_uint64>(value.size()), SQLITE_TRANSIENT));
    return *this;
}

std::expected<bool, StoreError> SqlStatement::step()
{
    // With a failed bind the statement never runs, so no row is written or matched with a
    // parameter left NULL. The error stays until reset().
    if (m_bindError != 0) {
        return std::unexpected(StoreError{
            QStringLiteral("binding a parameter failed: %1").arg(QString::fromUtf8(sqlite3_errstr(m_bindError))),
            m_bindError});
    }
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    return std::unexpected(SqlDatabase::errorFrom(m_db, result));
}

std::expected<void, StoreError> SqlStatement::stepOntoRow(const char* query)
{
    auto row = step();
    if (!row) {
        return std::unexpected(row.error());
    }
    if (!*row) {
        return std::unexpected(StoreError{QStringLiteral("%1 returned no row").arg(QLatin1StringView(query))});
    }
    return {};
}

// Steps once and drops whether a row came, which suits statements that return none.
std::expected<void, StoreError> SqlStatement::run()
{
    auto stepped = step();
    if (!stepped) {
        return std::unexpected(stepped.error());
    }
    return {};
}

void SqlStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_bindError = 0;
}

bool SqlStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

double SqlStatement::columnDouble(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

qint64 SqlStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqlStatement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // The length is asked for after the text, because sqlite3_column_text may convert the value to
    // UTF-8 and so change its byte count. NULL gives an empty string.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
}

// The view points into SQLite's own memory and holds only until the next step, reset or release;
// columnBlob makes a copy that outlasts them. NULL and an empty blob both give an empty view, so
// isNull tells them apart.
QByteArrayView SqlStatement::columnBytes(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}

QByteArray SqlStatement::columnBlob(int column) const
{
    return columnBytes(column).toByteArray();
}

} // namespace stelvane
