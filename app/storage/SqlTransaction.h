/*
 * Ties a write transaction to an object's lifetime: begin() takes the write lock, a successful
 * commit() gives up the database pointer, and the destructor rolls back if the pointer is still
 * held.
 */
#pragma once

#include "app/storage/StoreError.h"

#include <expected>

namespace stelvane {

class SqlDatabase;

// A write transaction that rolls back when destroyed without commit().
class SqlTransaction {
public:
    static std::expected<SqlTransaction, StoreError> begin(SqlDatabase& database);

    SqlTransaction(SqlTransaction&& other) noexcept;
    SqlTransaction& operator=(SqlTransaction&&) = delete;
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    ~SqlTransaction();

    std::expected<void, StoreError> commit();

private:
    explicit SqlTransaction(SqlDatabase* database);

    // Not owned, so the database must outlive the transaction; null after a commit or a move.
    SqlDatabase* m_database = nullptr;
};

} // namespace stelvane
