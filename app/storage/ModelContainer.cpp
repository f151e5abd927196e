#include "app/storage/ModelContainer.h"

#include "app/storage/SessionTable.h"

#include <utility>

namespace stelvane {

namespace {

// SQLite's own threshold for its automatic checkpoint.
constexpr int checkpointAfterPages = 1000;

} // namespace

ModelContainer::ModelContainer(
    ModelConfiguration configuration, SqlDatabase database, std::unique_ptr<WalCheckpointer> checkpointer)
    : m_configuration(std::move(configuration))
    , m_checkpointer(std::move(checkpointer))
    , m_mainContext(std::move(database))
{
    if (m_checkpointer) {
        // The main thread's saves leave the copy of a full log to the checkpointer's thread.
        m_mainContext.database().onCommitToLog([checkpointer = m_checkpointer.get()](int pages) {
            if (pages >= checkpointAfterPages) {
                checkpointer->request();
            }
        });
    }
}

std::expected<std::unique_ptr<ModelContainer>, StoreError> ModelContainer::open(const ModelConfiguration& configuration)
{
    auto database = configuration.location
        ? SqlDatabase::open(*configuration.location, SqlDatabase::OpenMode::readWriteCreate)
        : SqlDatabase::openInMemory();
    if (!database) {
        return std::unexpected(database.error());
    }
    if (configuration.location) {
        // Sessions carry series of tens of kilobytes: large pages store one in a few pieces
        // and read and write the history in far fewer calls. Only a new, empty file takes the
        // size; a store that exists keeps its own.
        if (auto sized = database->execute("PRAGMA page_size = 65536"); !sized) {
            return std::unexpected(sized.error());
        }
        // WAL keeps readers and the writer apart, and a legacy store copied in with its "-wal"
        // file opens with everything in it.
        auto statement = database->prepare("PRAGMA journal_mode = WAL");
        if (!statement) {
            return std::unexpected(statement.error());
        }
        auto row = statement->step();
        if (!row) {
            return std::unexpected(row.error());
        }
        if (!*row || statement->columnText(0) != u"wal") {
            return std::unexpected(StoreError{QStringLiteral("the store cannot use write-ahead logging")});
        }
        // With the log, FULL syncs it at every commit, so a save is on the disk once it returns:
        // the running-session record that covers a session goes right after the session's save,
        // and a power cut must not undo that save once the record is gone. The main thread
        // commits a handful of times a session, so the sync costs little.
        if (auto synced = database->execute("PRAGMA synchronous = FULL"); !synced) {
            return std::unexpected(synced.error());
        }
    }
    if (auto prepared = SessionTable::prepareSchema(*database); !prepared) {
        return std::unexpected(prepared.error());
    }
    auto checkpointer = configuration.location ? std::make_unique<WalCheckpointer>(*configuration.location) : nullptr;
    return std::unique_ptr<ModelContainer>(
        new ModelContainer(configuration, std::move(*database), std::move(checkpointer)));
}

} // namespace stelvane
