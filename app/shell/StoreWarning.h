#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace stelvane {

class AppContainer;

// What is wrong with the stores right now.
struct StoreProblems {
    // The history store could not be opened and runs in memory.
    bool historyIsTemporary = false;
    bool historySaveFailed = false;
    // The settings could not be written; they are kept and go out with the next write.
    bool settingsSaveFailed = false;
};

// The one warning the menu-bar panel and the main window's banner show about the stores, or
// none. The temporary history store's text wins over a failed history save, being the graver.
// A failed settings save is a problem of its own and is never hidden: after the temporary-store
// text its sentence follows, and with a failed history save one sentence names both, since one
// disk is behind both.
std::optional<QString> storeWarning(const StoreProblems& problems);

// The warning for the container's stores, now.
std::optional<QString> storeWarning(const AppContainer& container);

// Calls `show` with the warning now and again whenever the history store's or the settings
// store's lastSaveFailed changes, for as long as `context` exists.
void followStoreWarning(
    const AppContainer& container, QObject* context, std::function<void(const std::optional<QString>&)> show);

} // namespace stelvane
