#pragma once

#include "shared/SharedSnapshot.h"

#include "app/foundation/Defaults.h"
#include "app/foundation/SettingsFileDefaults.h"

#include <QString>

#include <memory>
#include <optional>

namespace stelvane {

// Keeps the latest SharedSnapshot as one JSON data value in the application-group suite,
// which both the app and the widget open. The app writes; the widget reads.
class SharedSnapshotStore {
public:
    static constexpr QStringView suiteName = u"T7Q4ZW2R9X.group.global.orrowin.stelvane.mac";
    static constexpr QStringView snapshotKey = u"stelvane.shared.snapshot";
    // The largest suite file a reader parses, as for every defaults file. The app writes well
    // under a kilobyte; a larger file reads as no snapshot instead of being parsed whole on
    // every reload.
    static constexpr qint64 maxReadFileSize = SettingsFileDefaults::maxFileSize;

    // A store without a suite stores nothing and reads nothing.
    explicit SharedSnapshotStore(std::shared_ptr<Defaults> defaults, QString key = snapshotKey.toString());

    // The suite's owner-only file in the given configuration directory (the caller resolves
    // $XDG_CONFIG_HOME); without a suite when the file cannot be created there. Whatever stands
    // in the file's place and cannot be read is kept aside at the first save
    // (SettingsFileDefaults).
    static SharedSnapshotStore openAppGroup(const QString& configDirectory);
    // The same suite for a reader: without a suite when the file is not there or is larger
    // than maxReadFileSize, and then nothing is created, changed or logged. Its load() checks
    // the size again before it reads a changed file.
    static SharedSnapshotStore openAppGroupForReading(const QString& configDirectory);

    // Replaces the stored snapshot. Never reports failure: a snapshot that does not encode,
    // or a missing suite, leaves the previous value in place.
    void save(const SharedSnapshot& snapshot) const;

    // The stored snapshot; nothing when there is none, it is not data, or it does not decode.
    std::optional<SharedSnapshot> load() const;

    bool hasSuite() const { return m_defaults != nullptr; }

private:
    std::shared_ptr<Defaults> m_defaults;
    QString m_key;
    // A reader's suite file, whose size load() checks; empty for other stores.
    QString m_sizeCheckedFile;
};

} // namespace stelvane
