/*
 * Opens the session store and reports how that went as plain facts. openSessionStore() picks the
 * inputs for a test host or a normal start, passes them to ModelStore::makeContainer(), and turns
 * the returned flags into facts with storeFacts().
 */
#include "app/shell/StoreOpening.h"

#include <QDir>
#include <QUuid>

namespace stelvane {

QString storeLockPath(const QString& storePath)
{
    return storePath + QStringLiteral(".lock");
}

StoreFacts storeFacts(ModelStore::OpenFlags flags, bool cloudEntitled)
{
    // Three facts come from the opening's flags; the entitlement is passed through from the
    // caller.
    return {
        .isTemporary = flags.testFlag(ModelStore::OpenFlag::temporaryStore),
        .isCloudOpen = flags.testFlag(ModelStore::OpenFlag::cloudMirrored),
        .cloudFellBack = flags.testFlag(ModelStore::OpenFlag::cloudFellBackToLocal),
        .isCloudEntitled = cloudEntitled,
    };
}

bool isTestHost(const QProcessEnvironment& environment)
{
    return environment.contains(QStringLiteral("XCTestConfigurationFilePath"));
}

QString temporaryStoreURL()
{
    const QString name = QStringLiteral("StelvaneTestHost-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".store");
    return QDir(QDir::tempPath()).filePath(name);
}

OpenedSessionStore openSessionStore(const StoreOpeningInputs& inputs)
{
    if (inputs.testHost) {
        // The inputs' own legacy candidates and store location are not consulted here, so a test
        // run does not open the user's store through them.
        auto opened = ModelStore::makeContainer({}, inputs.defaults, false, inputs.factory,
            []() -> std::expected<QString, StoreError> { return temporaryStoreURL(); });
        return {std::move(opened.container), storeFacts(opened.flags, false)};
    }
    // Asked once and kept, so the whole opening works with one answer.
    const bool cloudAllowed = inputs.cloudEntitlement();
    auto opened = ModelStore::makeContainer(
        inputs.legacyCandidates(), inputs.defaults, cloudAllowed, inputs.factory, inputs.storeLocation);
    // Asked again: the answer handed on is a probe of its own.
    return {std::move(opened.container), storeFacts(opened.flags, inputs.cloudEntitlement())};
}

} // namespace stelvane
