#pragma once

#include "app/storage/ModelConfiguration.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/StoreError.h"

#include <QFlags>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace stelvane {

class Defaults;

// Opening the session store at start-up: where it lives, the one-time copy of a legacy store,
// the cloud-mirrored variant, and the fall-back to a temporary in-memory store.
namespace ModelStore {

enum class OpenFlag : unsigned {
    // Nothing will persist.
    temporaryStore = 1,
    cloudMirrored = 256,
    // The cloud was allowed and wanted, but the store opened as a local file.
    cloudFellBackToLocal = 65536,
};
Q_DECLARE_FLAGS(OpenFlags, OpenFlag)

using ContainerResult = std::expected<std::unique_ptr<ModelContainer>, StoreError>;
using ContainerFactory = std::function<ContainerResult(const ModelConfiguration&)>;
using StoreLocationProvider = std::function<std::expected<QString, StoreError>()>;

struct OpenedStore {
    std::unique_ptr<ModelContainer> container;
    OpenFlags flags;
};

inline const QString storeFolderName = QStringLiteral("global.orrowin.stelvane.mac");
inline const QString storeFileName = QStringLiteral("Stelvane.store");
inline const QString legacyStoreFileName = QStringLiteral("default.store");
inline const QString legacyMigratedKey = QStringLiteral("modelStore.legacyMigrated");
inline const QString cloudEnabledKey = QStringLiteral("sync.iCloudEnabled");

// Opens the store: migration of the first legacy candidate that holds sessions (once per
// installation), then the mirrored store when the cloud is allowed and wanted, then the local
// file, and when that fails a temporary in-memory store. Never fails.
OpenedStore makeContainer(const QStringList& legacyCandidates, Defaults& defaults, bool cloudAllowed,
    const ContainerFactory& factory, const StoreLocationProvider& storeLocation);

// "Stelvane.store" in the store folder inside the given application-data folder; creates the
// folders when missing.
std::expected<QString, StoreError> storeLocation(const QString& applicationDataFolder);

// "default.store" in "Library/Application Support" of the application-group folder, then in
// the application-data folder; a folder that is not known is left out.
QStringList legacyStoreCandidates(
    const std::optional<QString>& groupContainerFolder, const std::optional<QString>& applicationDataFolder);

// Copies a legacy store with its "-wal" and "-shm" files to the destination when the legacy
// store holds sessions and the destination does not exist or holds none. True when copied.
bool migrateLegacyStore(const QString& legacyPath, const QString& destinationPath);

// The number of session rows in a store file, read without creating or writing anything; none
// when the file cannot be read as a session store.
std::optional<qint64> legacyRowCount(const QString& path);
// Whether a store file holds any session row, read the same way; none when it cannot be read.
std::optional<bool> holdsSessions(const QString& path);

// A store that lives in memory only; the program cannot go on without one.
std::unique_ptr<ModelContainer> makeInMemoryContainer();

// The factory of this platform: opens local and temporary configurations; a cloud database
// does not exist here, so a mirrored configuration fails.
ContainerResult openLocalOnly(const ModelConfiguration& configuration);

// Whether this process may mirror to the cloud. No such entitlement exists on this platform.
bool processHasCloudEntitlement();

} // namespace ModelStore
} // namespace stelvane

Q_DECLARE_OPERATORS_FOR_FLAGS(stelvane::ModelStore::OpenFlags)
