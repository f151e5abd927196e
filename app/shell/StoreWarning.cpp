#include "app/shell/StoreWarning.h"

#include "app/foundation/Calendar.h"
#include "app/foundation/LocaleFormat.h"
#include "app/shell/AppContainer.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SettingsStore.h"

namespace stelvane {

namespace {

std::optional<QString> problemWarning(const StoreProblems& problems)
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

} // namespace

std::optional<QString> storeWarning(const StoreProblems& problems)
{
    const std::optional<QString> warning = problemWarning(problems);
    if (!problems.recoveryNotice) {
        return warning;
    }
    return warning ? *warning + u' ' + *problems.recoveryNotice : *problems.recoveryNotice;
}

std::optional<QString> recoveryNotice(const RunningSessionRecord::Recovered& recovered, const Calendar& calendar)
{
    QStringList sentences;
    if (recovered.running) {
        // With its date: the session may have run on another day than the one it is read on.
        const QString end
            = LocaleFormat(calendar.locale()).date(recovered.running->endDate, u"MMMdjmm", calendar.timeZone());
        sentences.append(QStringLiteral("Stelvane ended unexpectedly during your last session. The session up to %1 "
                                        "was recovered.")
                .arg(end));
    }
    if (recovered.unsavedCount == 1) {
        sentences.append(
            QStringLiteral("A session that couldn't be saved before Stelvane quit is now in your history."));
    } else if (recovered.unsavedCount > 1) {
        sentences.append(
            QStringLiteral("%1 sessions that couldn't be saved before Stelvane quit are now in your history.")
                .arg(recovered.unsavedCount));
    }
    if (sentences.isEmpty()) {
        return std::nullopt;
    }
    return sentences.join(u' ');
}

std::optional<QString> storeWarning(const AppContainer& container)
{
    return storeWarning({
        .historyIsTemporary = container.isUsingTemporaryStore(),
        .historySaveFailed = container.historyStore().lastSaveFailed(),
        .settingsSaveFailed = container.settingsStore().lastSaveFailed(),
        .recoveryNotice = container.recoveryNotice(),
    });
}

void followStoreWarning(
    const AppContainer& container, QObject* context, std::function<void(const std::optional<QString>&)> show)
{
    show(storeWarning(container));
    const auto reshow = [&container, show = std::move(show)] { show(storeWarning(container)); };
    QObject::connect(&container.historyStore(), &HistoryStore::lastSaveFailedChanged, context, reshow);
    QObject::connect(&container.settingsStore(), &SettingsStore::lastSaveFailedChanged, context, reshow);
    QObject::connect(&container, &AppContainer::recoveryNoticeChanged, context, reshow);
}

} // namespace stelvane
