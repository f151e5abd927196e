#include "app/storage/SqlTransaction.h"

#include "app/storage/SqlDatabase.h"

#include <utility>

namespace stelvane {

SqlTransaction::SqlTransaction(SqlDatabase* database)
    : m_database(database)
{
}

std::expected<SqlTransaction, StoreError> SqlTransaction::begin(SqlDatabase& database)
{
    // IMMEDIATE takes the write lock now, so a busy store fails here and not halfway through.
    if (auto begun = database.execute("BEGIN IMMEDIATE"); !begun) {
        return std::unexpected(begun.error());
    }
    return SqlTransaction(&database);
}

SqlTransaction::SqlTransaction(SqlTransaction&& other) noexcept
    : m_database(std::exchange(other.m_database, nullptr))
{
}

SqlTransaction::~SqlTransaction()
{
    if (m_database) {
        // A failed COMMIT may already have ended the transaction; nothing more to do then.
        (void)m_database->execute("ROLLBACK");
    }
}

std::expected<void, StoreError> SqlTransaction::commit()
{
    auto committed = m_database->execute("COMMIT");
    if (committed) {
        m_database = nullptr;
    }
    return committed;
}

} // namespace stelvane
