#pragma once

#include "app/storage/StoreError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <expected>

struct sqlite3;
struct sqlite3_stmt;

namespace stelvane {

// SQL text known at compile time. Values never become part of a statement's text; they are
// bound as parameters.
struct SqlText {
    consteval SqlText(const char* literal)
        : text(literal)
    {
    }
    const char* text;
};

// A connection's prepared statements kept for their next use, at most one per statement text:
// preparing costs more than running a small query.
struct StatementShelf;

// One prepared statement, finalized when destroyed, or kept by its connection for the next
// prepare of the same text (reset, its parameters cleared). Parameters are 1-based, columns
// 0-based, as in SQLite. A failed bind is remembered and reported by the next step().
class SqlStatement {
public:
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    ~SqlStatement();

    SqlStatement& bind(int index, double value);
    SqlStatement& bind(int index, qint64 value);
    SqlStatement& bind(int index, const QString& value);
    SqlStatement& bind(int index, const QByteArray& value);

    // True while a row is available; false once the statement is done.
    std::expected<bool, StoreError> step();
    // Steps onto the first row of a query that always answers one, such as an aggregate; no
    // row is an error naming `query`.
    std::expected<void, StoreError> stepOntoRow(const char* query);
    // Runs a statement that returns no rows.
    std::expected<void, StoreError> run();
    // Makes the statement ready to run again with new parameters.
    void reset();

    bool isNull(int column) const;
    double columnDouble(int column) const;
    qint64 columnInt64(int column) const;
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;
    // The column's bytes in place, valid until the next step, reset or column read.
    QByteArrayView columnBytes(int column) const;

private:
    friend class SqlDatabase;
    SqlStatement(sqlite3* db, sqlite3_stmt* statement, StatementShelf* shelf, const char* text);
    void noteBind(int result);
    // Shelves or finalizes the statement.
    void release();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    StatementShelf* m_shelf = nullptr;
    const char* m_text = nullptr;
    int m_bindError = 0;
};

} // namespace stelvane
