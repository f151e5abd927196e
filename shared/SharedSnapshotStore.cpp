#include "shared/SharedSnapshotStore.h"

#include "app/foundation/Logging.h"
#include "app/foundation/SettingsFileDefaults.h"

#include <QFileInfo>

#include <utility>

namespace stelvane {

namespace {

// QSettings reads the whole file whenever it (re)reads it, so the size is checked first.
bool fitsReadLimit(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() <= SharedSnapshotStore::maxReadFileSize;
}

} // namespace

SharedSnapshotStore::SharedSnapshotStore(std::shared_ptr<Defaults> defaults, QString key)
    : m_defaults(std::move(defaults))
    , m_key(std::move(key))
{
}

SharedSnapshotStore SharedSnapshotStore::openAppGroup(const QString& configDirectory)
{
    if (configDirectory.isEmpty()) {
        qCWarning(lcWidget) << "No configuration directory; the widget snapshot is not shared";
        return SharedSnapshotStore(nullptr);
    }
    const QString path = SettingsFileDefaults::pathForSuite(configDirectory, suiteName.toString());
    auto defaults = std::make_shared<SettingsFileDefaults>(path);
    // Something else in the file's place (a FIFO, a link to a device) is moved aside at the
    // first save; only a file that cannot even be made leaves the store without a suite.
    if (!QFileInfo(path).isFile() && !defaults->foundUnreadable()) {
        qCWarning(lcWidget) << "Application-group suite cannot be opened:" << path;
        return SharedSnapshotStore(nullptr);
    }
    return SharedSnapshotStore(std::move(defaults));
}

SharedSnapshotStore SharedSnapshotStore::openAppGroupForReading(const QString& configDirectory)
{
    if (configDirectory.isEmpty()) {
        return SharedSnapshotStore(nullptr);
    }
    const QString path = SettingsFileDefaults::pathForSuite(configDirectory, suiteName.toString());
    if (!fitsReadLimit(path)) {
        return SharedSnapshotStore(nullptr);
    }
    SharedSnapshotStore store(std::make_shared<SettingsFileDefaults>(path, SettingsFileDefaults::Access::readOnly));
    store.m_sizeCheckedFile = path;
    return store;
}

void SharedSnapshotStore::save(const SharedSnapshot& snapshot) const
{
    const auto object = snapshot.toJson();
    if (!object || !m_defaults) {
        return;
    }
    m_defaults->setData(m_key, json::serialize(*object));
    // Written out now: the widget is told to reload right after a save.
    m_defaults->sync();
}

std::optional<SharedSnapshot> SharedSnapshotStore::load() const
{
    if (!m_defaults) {
        return std::nullopt;
    }
    // The file may have grown since the store was opened; sync() would parse it whole.
    if (!m_sizeCheckedFile.isEmpty() && !fitsReadLimit(m_sizeCheckedFile)) {
        return std::nullopt;
    }
    m_defaults->sync();
    const auto data = m_defaults->data(m_key);
    if (!data) {
        return std::nullopt;
    }
    const auto object = json::parseObject(*data);
    if (!object) {
        return std::nullopt;
    }
    auto snapshot = SharedSnapshot::fromJson(*object);
    if (!snapshot) {
        return std::nullopt;
    }
    return *snapshot;
}

} // namespace stelvane
