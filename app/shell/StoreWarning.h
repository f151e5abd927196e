#pragma once

#include "app/foundation/Defaults.h"
#include "app/storage/RunningSessionRecord.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace stelvane {

class AppContainer;
class Calendar;

// What is wrong with the stores right now.
struct StoreProblems {
    // The history store could not be opened and runs in memory.
    bool historyIsTemporary = false;
    bool historySaveFailed = false;
    // Why what the store lacks (the running session, an unsaved one) cannot be written to the
    // running-session record: it would be lost if the program ended.
    std::optional<RunningSessionRecord::WriteFailure> sessionKeepingFailure{};
    // Why the settings could not be written; they are kept and go out with the next write.
    std::optional<Defaults::WriteFailure> settingsSaveFailure{};
    // The stored settings were there but could not be read, so the defaults are in use.
    bool settingsUnreadable = false;
    // Part of the settings file could not be read; the settings themselves could.
    bool settingsFilePartlyUnreadable = false;
    // Where the old settings file was kept aside; empty until it was.
    QString settingsKeptAsidePath{};
    // What the start recovered (recoveryNotice); not a problem now, but news of one.
    std::optional<QString> recoveryNotice{};
};

// The one warning the menu-bar panel and the main window's banner show about the stores, or
// none. The temporary history store's text wins over a failed history save, being the graver.
// A session that cannot be kept is said right after the history's problem.
// A failed settings save is a problem of its own and is never hidden: after the temporary-store
// text its sentence follows, and with a failed history save on a full disk one sentence names
// both, since one disk is behind both; any other cause is named as it is. Settings that could
// not be read come last, with where the old file went. A recovery notice follows whatever
// warning there is.
std::optional<QString> storeWarning(const StoreProblems& problems);

// What the user is told about what the start did with the running-session record: the
// session that was running when the program ended, up to its end in the calendar's zone and
// locale, and those whose save had failed; or that the record could not be read, with where
// it was kept, or was a newer version's and left for it. None when there is nothing to tell.
std::optional<QString> recoveryNotice(const RunningSessionRecord::Recovery& recovered, const Calendar& calendar);

// The warning for the container's stores, now.
std::optional<QString> storeWarning(const AppContainer& container);

// Calls `show` with the warning now and again whenever the history store's or the settings
// store's lastSaveFailed, the session keeper's failure or the container's recovery notice
// changes, or the settings file is kept aside, for as long as `context` exists.
void followStoreWarning(
    const AppContainer& container, QObject* context, std::function<void(const std::optional<QString>&)> show);

} // namespace stelvane
