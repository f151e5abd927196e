/*
 * Turns what the stores report about themselves into one string of whole sentences, or nothing
 * when there is nothing to say. The overload that takes a container copies its current state into
 * a StoreProblems and passes it to the other, which adds the recovery notice to the sentences
 * problemWarning picks. recoveryNotice builds that notice separately, from the result of reading
 * the running-session record. followStoreWarning rebuilds the entire text on each change signal,
 * so no text is remembered here and the order in which the signals arrive doesn't matter.
 */
#include "app/shell/StoreWarning.h"

#include "app/engine/SessionKeeper.h"
#include "app/foundation/Calendar.h"
#include "app/foundation/LocaleFormat.h"
#include "app/shell/AppContainer.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SettingsStore.h"

#include <QStringList>

namespace stelvane {

namespace {

using Cause = Defaults::WriteFailure::Cause;

// A system's description inside a sentence of ours: "Input/output error" as "input/output error".
QString inSentence(QString description)
{
    // The check guards the index below, which is out of range for an empty string. Only the first
    // character is lowered; capitals further on stay.
    if (!description.isEmpty()) {
        description[0] = description[0].toLower();
    }
    return description;
}

QString settingsSaveFailed(const Defaults::WriteFailure& failure)
{
    // Causes with wording of their own return from inside the switch. Cause::other leaves it for
    // the general sentence at the end, which also gives a result for a value outside the
    // enumerators.
    switch (failure.cause) {
    case Cause::noSpace:
        return QStringLiteral("Your settings couldn't be saved. Check free disk space.");
    case Cause::notWritable:
        return QStringLiteral("Your settings couldn't be saved because the folder %1 is read-only.").arg(failure.path);
    case Cause::folderInTheWay:
        return QStringLiteral("Your settings couldn't be saved because %1 is a folder, not a file.").arg(failure.path);
    case Cause::other:
        break;
    }
    return QStringLiteral("Your settings couldn't be saved (%1).").arg(inSentence(failure.description));
}

QString sessionNotKept(const RunningSessionRecord::WriteFailure& failure)
{
    // A full disk gets advice instead of the system's description, since the user can act on it.
    if (failure.diskFull) {
        return QStringLiteral("Your latest session can't be kept safe because the disk is full. Free some disk space "
                              "so it isn't lost if Stelvane quits.");
    }
    return QStringLiteral("Your latest session can't be kept safe (%1), so it may be lost if Stelvane quits.")
        .arg(inSentence(failure.description));
}

std::optional<QString> unreadableSettings(const StoreProblems& problems)
{
    // When both flags are set, settingsUnreadable decides the wording below: losing all the
    // settings says more than losing part of the file.
    if (!problems.settingsUnreadable && !problems.settingsFilePartlyUnreadable) {
        return std::nullopt;
    }
    const QString what = problems.settingsUnreadable
        ? QStringLiteral("Your saved settings couldn't be read, so Stelvane started with default settings.")
        : QStringLiteral("Part of your settings file couldn't be read.");
    // An empty path means no copy has been made yet, so the sentence speaks of the next save. Once
    // the path is known, the rebuilt warning names it.
    const QString kept = problems.settingsKeptAsidePath.isEmpty()
        ? QStringLiteral("The old file will be kept as a copy when settings are next saved.")
        : QStringLiteral("The old file was kept as %1.").arg(problems.settingsKeptAsidePath);
    return what + u' ' + kept;
}

std::optional<QString> problemWarning(const StoreProblems& problems)
{
    const std::optional<Defaults::WriteFailure>& settings = problems.settingsSaveFailure;
    QStringList sentences;
    // At most one branch of this chain runs, so the history gets one sentence at most. The
    // combined sentence needs both failures and Cause::noSpace; a history failure beside a
    // read-only settings folder takes the last branch, and the settings get their own sentence
    // further down.
    if (problems.historyIsTemporary) {
        sentences.append(
            QStringLiteral("History couldn't be opened. Sessions recorded now won't be saved after you quit."));
    } else if (problems.historySaveFailed && settings && settings->cause == Cause::noSpace) {
        sentences.append(QStringLiteral(
            "Changes to your history and settings couldn't be saved. Check free disk space, then try again."));
    } else if (problems.historySaveFailed) {
        sentences.append(
            QStringLiteral("A change to your history couldn't be saved. Check free disk space, then try again."));
    }
    // With a temporary history the first sentence already says that sessions won't outlast the
    // program, so this one would only repeat it.
    if (problems.sessionKeepingFailure && !problems.historyIsTemporary) {
        sentences.append(sessionNotKept(*problems.sessionKeepingFailure));
    }
    // True exactly when the combined history and settings sentence was chosen above, so the two
    // conditions must change together; otherwise the settings failure is told twice or not at all.
    // For example, with a temporary history and a full disk the first branch has won, this is
    // false, and the settings sentence is still added.
    const bool settingsNamed
        = problems.historySaveFailed && !problems.historyIsTemporary && settings && settings->cause == Cause::noSpace;
    if (settings && !settingsNamed) {
        sentences.append(settingsSaveFailed(*settings));
    }
    if (const auto unreadable = unreadableSettings(problems)) {
        sentences.append(*unreadable);
    }
    if (sentences.isEmpty()) {
        return std::nullopt;
    }
    return sentences.join(u' ');
}

} // namespace

std::optional<QString> storeWarning(const StoreProblems& problems)
{
    const std::optional<QString> warning = problemWarning(problems);
    // Without a notice the warning passes through as it is, including none.
    if (!problems.recoveryNotice) {
        return warning;
    }
    // The separating space is added only when both parts exist, so a notice on its own doesn't
    // start with a blank.
    return warning ? *warning + u' ' + *problems.recoveryNotice : *problems.recoveryNotice;
}

std::optional<QString> recoveryNotice(const RunningSessionRecord::Recovery& recovered, const Calendar& calendar)
{
    using Reason = RunningSessionRecord::Unusable::Reason;
    QStringList sentences;
    // A later version's record stays where it is, so only the damaged case has a copy whose path
    // can be named, and only when that path isn't empty.
    if (recovered.unusable == Reason::laterVersion) {
        sentences.append(QStringLiteral("A newer version of Stelvane kept a session that this version can't read. It "
                                        "was left in place for that version."));
    } else if (recovered.unusable == Reason::damaged) {
        sentences.append(QStringLiteral("Stelvane couldn't read what it kept of your last session, so nothing was "
                                        "recovered from it."));
        if (!recovered.keptAsidePath.isEmpty()) {
            sentences.append(QStringLiteral("The file was kept as %1.").arg(recovered.keptAsidePath));
        }
    }
    // Independent of the unsaved sessions counted below: one start can report both, and the
    // sentences then follow each other in this order.
    if (recovered.running) {
        // With its date: the session may have run on another day than the one it is read on.
        const QString end
            = LocaleFormat(calendar.locale()).date(recovered.running->endDate, u"MMMdjmm", calendar.timeZone());
        sentences.append(QStringLiteral("Stelvane ended unexpectedly during your last session. The session up to %1 "
                                        "was recovered.")
                .arg(end));
    }
    // One session has its own singular sentence, a count of 2 gives "2 sessions ... are now", and
    // zero adds nothing.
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
    const SettingsStore& settings = container.settingsStore();
    // Designated initializers must follow the order in which StoreProblems declares its fields, so
    // a field moved there has to move here too.
    return storeWarning({
        .historyIsTemporary = container.isUsingTemporaryStore(),
        .historySaveFailed = container.historyStore().lastSaveFailed(),
        .sessionKeepingFailure = container.sessionKeeper().keepingFailure(),
        .settingsSaveFailure = settings.saveFailure(),
        .settingsUnreadable = settings.foundUnreadable(),
        .settingsFilePartlyUnreadable = settings.fileFoundUnreadable(),
        .settingsKeptAsidePath = settings.keptAsidePath(),
        .recoveryNotice = container.recoveryNotice(),
    });
}

void followStoreWarning(
    const AppContainer& container, QObject* context, std::function<void(const std::optional<QString>&)> show)
{
    // The signals report only later changes, so the present state is shown once directly. This
    // must come before the next line, which moves `show` away.
    show(storeWarning(container));
    // Each connection below stores its own copy of this lambda, and with it of `show`, so state
    // kept by value inside `show` isn't shared between the signals. The container is captured by
    // reference and must still exist whenever one of them fires.
    const auto reshow = [&container, show = std::move(show)] { show(storeWarning(container)); };
    QObject::connect(&container.historyStore(), &HistoryStore::lastSaveFailedChanged, context, reshow);
    QObject::connect(&container.settingsStore(), &SettingsStore::lastSaveFailedChanged, context, reshow);
    QObject::connect(&container.sessionKeeper(), &SessionKeeper::keepingFailureChanged, context, reshow);
    QObject::connect(&container, &AppContainer::recoveryNoticeChanged, context, reshow);
    QObject::connect(&container.settingsStore(), &SettingsStore::unreadableFileChanged, context, reshow);
}

} // namespace stelvane
