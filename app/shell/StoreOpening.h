#pragma once

#include "app/shell/StoreFacts.h"
#include "app/storage/ModelStore.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace stelvane {

class Defaults;

// The lock a running copy holds beside its store ("Stelvane.store.lock"), so that a copy with
// another runtime folder stays off it.
QString storeLockPath(const QString& storePath);

// The flag word of the opening (bits 0x1, 0x100 and 0x10000) and the entitlement.
StoreFacts storeFacts(ModelStore::OpenFlags flags, bool cloudEntitled);

// A test harness runs the program: "XCTestConfigurationFilePath" is present, whatever its
// value.
bool isTestHost(const QProcessEnvironment& environment);

// "StelvaneTestHost-" + a new upper-case UUID + ".store" in QDir::tempPath(); a new name on each
// call, and nothing is created.
QString temporaryStoreURL();

// What opening the store needs from the machine; tests pass their own.
struct StoreOpeningInputs {
    bool testHost = false;
    Defaults& defaults;
    // Whether the process carries the cloud entitlement; asked once to open and once more
    // for the answer handed on, never on a test host.
    std::function<bool()> cloudEntitlement;
    ModelStore::ContainerFactory factory;
    // The legacy stores and the store's place of a normal start.
    std::function<QStringList()> legacyCandidates;
    ModelStore::StoreLocationProvider storeLocation;
};

struct OpenedSessionStore {
    std::unique_ptr<ModelContainer> container;
    StoreFacts facts;
};

// A test host opens a new temporary file with no legacy candidates and the cloud not allowed;
// otherwise the legacy candidates, the defaults and the entitlement decide. Never fails: the
// last resort is a store in memory.
OpenedSessionStore openSessionStore(const StoreOpeningInputs& inputs);

} // namespace stelvane
