#pragma once

#include "app/storage/SqlStatement.h"
#include "app/storage/StoreError.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>

struct sqlite3;

namespace stelvane {

// One SQLite connection, closed when destroyed. Statements must not outlive it; it keeps the
// statements it prepared for their next prepare. One thread at a time uses it: SQLite does
// not lock it.
class SqlDatabase {
public:
    enum class OpenMode {
        // Creates the file when missing.
        readWriteCreate,
        // Never creates the file.
        readWrite,
        // Never creates, never writes the database file.
        readOnly,
    };

    // Opens `path` after checkedPath, with the links resolved there.
    static std::expected<SqlDatabase, StoreError> open(const QString& path, OpenMode mode);
    static std::expected<SqlDatabase, StoreError> openInMemory();

    // The path to give SQLite for the database at `path`: its links resolved, as SQLite resolves
    // them before it puts the side files beside where they lead. Fails when the file or one of
    // its side files ("-wal", "-shm", "-journal") is there but is not a regular file: SQLite
    // would wait on a FIFO for good, and write to a device or delete what stands in a side
    // file's place. A missing file is no failure. Nothing is created, and nothing waits.
    static std::expected<QString, StoreError> checkedPath(const QString& path);

    SqlDatabase(SqlDatabase&& other) noexcept;
    SqlDatabase& operator=(SqlDatabase&& other) noexcept;
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;
    ~SqlDatabase();

    // Runs fixed SQL that takes no parameters; may hold several statements.
    std::expected<void, StoreError> execute(SqlText sql);
    std::expected<SqlStatement, StoreError> prepare(SqlText sql);
    // Key of the row that the latest successful INSERT on this connection added.
    qint64 lastInsertRowId() const;
    // Moves whenever what the database holds may have changed: when this connection changes
    // rows or the schema, or another connection commits. Rows changed and then rolled back
    // move it too.
    struct ChangeStamp {
        qint64 dataVersion = 0;
        qint64 schemaVersion = 0;
        qint64 rowsChanged = 0;
        friend bool operator==(const ChangeStamp&, const ChangeStamp&) = default;
    };
    std::expected<ChangeStamp, StoreError> changeStamp();
    // Hands this connection's checkpoints to `committed`, which is called after each commit
    // with the pages the write-ahead log then holds; the connection no longer copies the log
    // back itself when it grows.
    void onCommitToLog(std::function<void(int pages)> committed);
    // The file behind the connection; empty for an in-memory database.
    QString filePath() const;

    static StoreError errorFrom(sqlite3* db, int result);

private:
    explicit SqlDatabase(sqlite3* db);

    // Finalizes the kept statements, then closes the connection.
    void close();

    std::unique_ptr<StatementShelf> m_shelf;
    // On the heap, so that the address SQLite holds survives a move.
    std::unique_ptr<std::function<void(int)>> m_committedToLog;
    sqlite3* m_db = nullptr;
};

} // namespace stelvane
