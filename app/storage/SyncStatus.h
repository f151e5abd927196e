#pragma once

namespace stelvane {

// What the settings window shows about the cloud mirror of the history.
enum class SyncStatus { off, syncing, upToDate, noAccount, error };

} // namespace stelvane
