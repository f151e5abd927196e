#pragma once

#include "app/storage/ModelConfiguration.h"
#include "app/storage/ModelContext.h"
#include "app/storage/StoreError.h"
#include "app/storage/WalCheckpointer.h"

#include <expected>
#include <memory>

namespace stelvane {

// An open session store: the configuration it was opened with and its main context, which
// every part of the application shares on the main thread.
class ModelContainer {
public:
    // Opens (creating when missing) the store file of the configuration, or an in-memory store
    // when it names no file, in WAL mode with the session table in place. The cloud database
    // of a configuration is not this function's business: see ModelStore::openLocalOnly.
    static std::expected<std::unique_ptr<ModelContainer>, StoreError> open(const ModelConfiguration& configuration);

    const ModelConfiguration& configuration() const { return m_configuration; }
    ModelContext& mainContext() { return m_mainContext; }

private:
    ModelContainer(
        ModelConfiguration configuration, SqlDatabase database, std::unique_ptr<WalCheckpointer> checkpointer);

    ModelConfiguration m_configuration;
    // Before the context: its connection closes first, and the checkpointer's, when it has
    // one, is the last and empties the log.
    std::unique_ptr<WalCheckpointer> m_checkpointer;
    ModelContext m_mainContext;
};

} // namespace stelvane
