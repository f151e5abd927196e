#include "app/storage/ModelStore.h"

#include "app/foundation/Defaults.h"
#include "app/foundation/Logging.h"
#include "app/storage/SessionTable.h"
#include "app/storage/SqlDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane::ModelStore {

namespace {

std::unique_ptr<ModelContainer> temporaryAfterFailure(const StoreError& error)
{
    qCCritical(lcPersistence).noquote()
        << QStringLiteral("Opening the on-disk store failed; using a temporary in-memory store: %1").arg(error.message);
    return makeInMemoryContainer();
}

struct CopyPair {
    QString source;
    QString target;
};

std::array<CopyPair, 3> copyList(const QString& legacyPath, const QString& destinationPath)
{
    const QString wal = QStringLiteral("-wal");
    const QString shm = QStringLiteral("-shm");
    return {CopyPair{legacyPath, destinationPath}, CopyPair{legacyPath + wal, destinationPath + wal},
        CopyPair{legacyPath + shm, destinationPath + shm}};
}

void removeTargets(const std::array<CopyPair, 3>& pairs)
{
    for (const CopyPair& pair : pairs) {
        QFile::remove(pair.target);
    }
}

constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions ownerOnlyFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The history is nobody else's business: the store file exists owner-only before SQLite opens
// it (SQLite gives its "-wal" and "-shm" the main file's mode), and files an earlier release or
// a legacy copy left readable are brought to owner-only too.
std::expected<void, StoreError> makePrivate(const QString& storePath)
{
    const QByteArray path = QFile::encodeName(storePath);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::unexpected(StoreError{
            QStringLiteral("cannot create %1: %2").arg(storePath, QString::fromLocal8Bit(std::strerror(errno)))});
    }
    const bool restricted = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!restricted) {
        return std::unexpected(StoreError{QStringLiteral("cannot make %1 private").arg(storePath)});
    }
    for (const QString& side : {storePath + QStringLiteral("-wal"), storePath + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(side) && !QFile::setPermissions(side, ownerOnlyFile)) {
            return std::unexpected(StoreError{QStringLiteral("cannot make %1 private").arg(side)});
        }
    }
    return {};
}

// One answer read from a store file without creating or writing anything; none when the
// file cannot be read as a session store.
template <class T>
std::optional<T> readStoreFile(const QString& path, std::expected<T, StoreError> (*read)(SqlDatabase&))
{
    auto database = SqlDatabase::open(path, SqlDatabase::OpenMode::readOnly);
    if (!database) {
        return std::nullopt;
    }
    auto answer = read(*database);
    if (!answer) {
        return std::nullopt;
    }
    return *answer;
}

} // namespace

OpenedStore makeContainer(const QStringList& legacyCandidates, Defaults& defaults, bool cloudAllowed,
    const ContainerFactory& factory, const StoreLocationProvider& storeLocation)
{
    const auto location = storeLocation();
    if (!location) {
        return {temporaryAfterFailure(location.error()), OpenFlag::temporaryStore};
    }
    // A FIFO, a device or a folder in the place of the store or of a side file is left as it
    // is: the copy of a legacy store would remove it and making the store private would wait
    // on it or change the device.
    if (auto checked = SqlDatabase::checkedPath(*location); !checked) {
        return {temporaryAfterFailure(checked.error()), OpenFlag::temporaryStore};
    }

    if (!defaults.boolValue(legacyMigratedKey).value_or(false)) {
        for (const QString& candidate : legacyCandidates) {
            if (migrateLegacyStore(candidate, *location)) {
                defaults.setBool(legacyMigratedKey, true);
                break;
            }
        }
    }

    if (auto secured = makePrivate(*location); !secured) {
        return {temporaryAfterFailure(secured.error()), OpenFlag::temporaryStore};
    }

    OpenFlags flags;
    if (cloudAllowed && defaults.boolValue(cloudEnabledKey).value_or(false)) {
        auto mirrored = factory(ModelConfiguration::mirrored(*location));
        if (mirrored) {
            return {std::move(*mirrored), OpenFlag::cloudMirrored};
        }
        qCCritical(lcPersistence).noquote()
            << QStringLiteral("Opening the iCloud store failed; opening it locally: %1").arg(mirrored.error().message);
        flags = OpenFlag::cloudFellBackToLocal;
    }

    auto local = factory(ModelConfiguration::local(*location));
    if (local) {
        return {std::move(*local), flags};
    }
    return {temporaryAfterFailure(local.error()), OpenFlag::temporaryStore};
}

std::expected<QString, StoreError> storeLocation(const QString& applicationDataFolder)
{
    const QString folder = QDir(applicationDataFolder).filePath(storeFolderName);
    // mkpath accepts an existing folder and makes missing parents; the store's own folder is
    // made (or brought to) owner-only.
    if (applicationDataFolder.isEmpty() || !QDir().mkpath(applicationDataFolder)
        || !(QFileInfo(folder).isDir() || QDir().mkdir(folder, ownerOnlyFolder)) || !QFileInfo(folder).isDir()
        || !QFile::setPermissions(folder, ownerOnlyFolder)) {
        return std::unexpected(StoreError{QStringLiteral("cannot create the folder %1").arg(folder)});
    }
    return QDir(folder).filePath(storeFileName);
}

QStringList legacyStoreCandidates(
    const std::optional<QString>& groupContainerFolder, const std::optional<QString>& applicationDataFolder)
{
    QStringList candidates;
    if (groupContainerFolder) {
        candidates.append(
            QDir(*groupContainerFolder).filePath(QStringLiteral("Library/Application Support/") + legacyStoreFileName));
    }
    if (applicationDataFolder) {
        candidates.append(QDir(*applicationDataFolder).filePath(legacyStoreFileName));
    }
    return candidates;
}

bool migrateLegacyStore(const QString& legacyPath, const QString& destinationPath)
{
    // A destination that holds sessions, or that cannot be read, is never replaced. Asked
    // without counting: a long history is counted row by row.
    if (QFileInfo::exists(destinationPath) && holdsSessions(destinationPath) != false) {
        return false;
    }
    if (!QFileInfo::exists(legacyPath)) {
        return false;
    }
    const auto legacyRows = legacyRowCount(legacyPath);
    if (!legacyRows || *legacyRows < 1) {
        return false;
    }

    const auto pairs = copyList(legacyPath, destinationPath);
    // Stale side files of an empty destination would be read against the copied store.
    removeTargets(pairs);
    for (const CopyPair& pair : pairs) {
        if (!QFileInfo::exists(pair.source)) {
            continue;
        }
        QFile source(pair.source);
        if (!source.copy(pair.target)) {
            // Never leave a half-copied store behind.
            removeTargets(pairs);
            qCCritical(lcPersistence).noquote()
                << QStringLiteral("Legacy store copy failed: %1").arg(source.errorString());
            return false;
        }
    }
    qCInfo(lcPersistence).noquote() << QStringLiteral("Copied legacy default.store to %1").arg(destinationPath);
    return true;
}

std::optional<bool> holdsSessions(const QString& path)
{
    return readStoreFile(path, SessionTable::holdsAnyRow);
}

std::optional<qint64> legacyRowCount(const QString& path)
{
    return readStoreFile(path, SessionTable::rowCount);
}

std::unique_ptr<ModelContainer> makeInMemoryContainer()
{
    auto container = ModelContainer::open(ModelConfiguration::temporary());
    if (!container) {
        qFatal("Unable to create any SwiftData container: %s", qUtf8Printable(container.error().message));
    }
    return std::move(*container);
}

ContainerResult openLocalOnly(const ModelConfiguration& configuration)
{
    if (configuration.cloudDatabase) {
        return std::unexpected(StoreError{QStringLiteral("cloud mirroring is not available on this system")});
    }
    return ModelContainer::open(configuration);
}

bool processHasCloudEntitlement()
{
    return false;
}

} // namespace stelvane::ModelStore
