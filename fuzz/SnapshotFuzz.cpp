// Feeds arbitrary bytes to the widget snapshot reader as the stored value: a snapshot it reads
// must save and load back equal, and the saved form must be stable; what the strict reader
// accepts must be JSON to Qt's parser as well.

#include "app/foundation/MemoryDefaults.h"
#include "fuzz/FuzzSupport.h"
#include "shared/SharedSnapshotStore.h"

#include <memory>

using namespace stelvane;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::checkStrictIsJson(bytes);

    const QString key = SharedSnapshotStore::snapshotKey.toString();
    auto stored = std::make_shared<MemoryDefaults>();
    stored->setData(key, bytes);
    const auto snapshot = SharedSnapshotStore(stored).load();
    if (!snapshot) {
        return 0;
    }
    auto saved = std::make_shared<MemoryDefaults>();
    const SharedSnapshotStore store(saved);
    store.save(*snapshot);
    const auto written = saved->data(key);
    require(written.has_value()); // a decoded snapshot holds only finite numbers
    const auto again = store.load();
    require(again.has_value() && *again == *snapshot);
    store.save(*again);
    require(saved->data(key) == written);
    return 0;
}
