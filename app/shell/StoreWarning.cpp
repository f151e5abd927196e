#include "app/shell/StoreWarning.h"

#include "app/shell/AppContainer.h"
#include "app/storage/HistoryStore.h"

namespace stelvane {

std::optional<QString> storeWarning(bool isUsingTemporaryStore, bool lastSaveFailed)
{
    if (isUsingTemporaryStore) {
        return QStringLiteral("History couldn't be opened. Sessions recorded now won't be saved after you quit.");
    }
    if (lastSaveFailed) {
        return QStringLiteral("A change to your history couldn't be saved. Check free disk space, then try again.");
    }
    return std::nullopt;
}

std::optional<QString> storeWarning(const AppContainer& container)
{
    return storeWarning(container.isUsingTemporaryStore(), container.historyStore().lastSaveFailed());
}

void followStoreWarning(
    const AppContainer& container, QObject* context, std::function<void(const std::optional<QString>&)> show)
{
    show(storeWarning(container));
    QObject::connect(&container.historyStore(), &HistoryStore::lastSaveFailedChanged, context,
        [&container, show = std::move(show)] { show(storeWarning(container)); });
}

} // namespace stelvane
