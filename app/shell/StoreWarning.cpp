#include "app/shell/StoreWarning.h"

#include "app/shell/AppContainer.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SettingsStore.h"

namespace stelvane {

std::optional<QString> storeWarning(const StoreProblems& problems)
{
    const QString settingsFailed = QStringLiteral("Your settings couldn't be saved. Check free disk space.");
    if (problems.historyIsTemporary) {
        const QString temporary
            = QStringLiteral("History couldn't be opened. Sessions recorded now won't be saved after you quit.");
        return problems.settingsSaveFailed ? temporary + u' ' + settingsFailed : temporary;
    }
    if (problems.historySaveFailed && problems.settingsSaveFailed) {
        return QStringLiteral(
            "Changes to your history and settings couldn't be saved. Check free disk space, then try again.");
    }
    if (problems.historySaveFailed) {
        return QStringLiteral("A change to your history couldn't be saved. Check free disk space, then try again.");
    }
    if (problems.settingsSaveFailed) {
        return settingsFailed;
    }
    return std::nullopt;
}

std::optional<QString> storeWarning(const AppContainer& container)
{
    return storeWarning({
        .historyIsTemporary = container.isUsingTemporaryStore(),
        .historySaveFailed = container.historyStore().lastSaveFailed(),
        .settingsSaveFailed = container.settingsStore().lastSaveFailed(),
    });
}

void followStoreWarning(
    const AppContainer& container, QObject* context, std::function<void(const std::optional<QString>&)> show)
{
    show(storeWarning(container));
    const auto reshow = [&container, show = std::move(show)] { show(storeWarning(container)); };
    QObject::connect(&container.historyStore(), &HistoryStore::lastSaveFailedChanged, context, reshow);
    QObject::connect(&container.settingsStore(), &SettingsStore::lastSaveFailedChanged, context, reshow);
}

} // namespace stelvane
