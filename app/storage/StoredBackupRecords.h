#pragma once

#include "app/storage/SessionBackupError.h"
#include "app/storage/SessionBackupRecord.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <expected>

namespace stelvane {

// What an import is planned against: every stored session as a backup record, one per
// identifier by the history's duplicate rule, read through a read-only connection of its own
// to the store's file. Touches nothing of the app, so a worker thread can read it while the
// main thread goes on. A store that cannot be read fails with saveFailed, as
// SessionBackupTransfer::existingRecords does: it must never pass for an empty history.
namespace StoredBackupRecords {

std::expected<QHash<QUuid, SessionBackupRecord>, SessionBackupError> read(const QString& storeFile);

} // namespace StoredBackupRecords
} // namespace stelvane
