// Feeds arbitrary bytes to the settings reader as the stored settings document: what it reads
// must write and read back equal, and the written form must be stable; what the strict reader
// accepts must be JSON to Qt's parser as well.

#include "app/foundation/MemoryDefaults.h"
#include "app/storage/SettingsStore.h"
#include "fuzz/FuzzSupport.h"

using namespace stelvane;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::checkStrictIsJson(bytes);

    MemoryDefaults stored;
    stored.setData(SettingsStore::settingsKey, bytes);
    const auto settings = SettingsStore::load(stored);
    if (!settings) {
        return 0;
    }
    const auto encoded = settings->toJson();
    require(encoded.has_value()); // a decoded document holds only finite numbers
    const QByteArray written = json::serialize(*encoded);
    MemoryDefaults rewritten;
    rewritten.setData(SettingsStore::settingsKey, written);
    const auto again = SettingsStore::load(rewritten);
    require(again.has_value() && *again == *settings);
    require(json::serialize(again->toJson().value()) == written);
    return 0;
}
