#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace stelvane {

class AppContainer;

// The warning the menu-bar panel and the main window's banner show about the history store:
// the temporary-store text when the store could not be opened (it wins, being the graver),
// else the save-failed text while the last save failed, else none.
std::optional<QString> storeWarning(bool isUsingTemporaryStore, bool lastSaveFailed);

// The warning for the container's store, now.
std::optional<QString> storeWarning(const AppContainer& container);

// Calls `show` with the warning now and again whenever the history store's lastSaveFailed
// changes, for as long as `context` exists.
void followStoreWarning(
    const AppContainer& container, QObject* context, std::function<void(const std::optional<QString>&)> show);

} // namespace stelvane
