/*
 * Combines three sources into what the account and sync rows show: facts fixed at launch, a stored
 * switch, and the live state of the monitor and the account. Writing the switch changes the stored
 * choice and the copy held here, not the running store, so much of the logic compares the wanted
 * state with the active one. Changes from any of the live sources are passed on as one signal
 * without arguments, after which a view reads the values again.
 */
#include "app/settings/AccountSyncViewModel.h"

#include "app/foundation/Defaults.h"
#include "app/foundation/Observable.h"
#include "app/storage/AccountService.h"
#include "app/storage/ModelStore.h"
#include "app/storage/SyncMonitor.h"

namespace stelvane {

namespace {

// Both scopes are sentence fragments: deleteAccountMessage() puts its opening before them and the
// full stop after them.
const QString thisComputerScope = QStringLiteral("your session history on this computer");
const QString everyDeviceScope
    = QStringLiteral("your session history on this computer and on every device that syncs with your iCloud");

} // namespace

AccountSyncViewModel::AccountSyncViewModel(
    AccountService& account, const SyncMonitor& sync, Facts facts, Defaults& defaults, Actions actions, QObject* parent)
    : QObject(parent)
    , m_account(account)
    , m_sync(sync)
    , m_facts(facts)
    , m_defaults(defaults)
    , m_actions(std::move(actions))
    , m_syncEnabled(defaults.boolValue(ModelStore::cloudEnabledKey).value_or(false))
{
    // Signals are connected straight to a signal, so a status or profile change is announced
    // without any value being cached here.
    connect(&sync, &SyncMonitor::statusChanged, this, &AccountSyncViewModel::changed);
    connect(&account, &AccountService::profileChanged, this, &AccountSyncViewModel::changed);
}

void AccountSyncViewModel::setSyncEnabled(bool enabled)
{
    // Stored on every assignment: the store opener reads it at the next launch.
    m_defaults.setBool(ModelStore::cloudEnabledKey, enabled);
    // The store is written before this test, so a listener that reads the defaults on changed()
    // finds the new value.
    if (assignIfChanged(m_syncEnabled, enabled)) {
        Q_EMIT changed();
    }
}

void AccountSyncViewModel::setConfirmingDeleteAccount(bool confirming)
{
    if (assignIfChanged(m_isConfirmingDeleteAccount, confirming)) {
        Q_EMIT changed();
    }
}

// Example: with sync available and no failed start, switch on and mirror inactive gives true;
// turning the switch back off makes the two agree and gives false again.
bool AccountSyncViewModel::needsRelaunch() const
{
    // After a failed start the next launch tries again by itself while the switch stays on.
    return m_facts.isSyncAvailable && !(m_facts.syncOpenFailed && m_syncEnabled) && m_syncEnabled != m_sync.isActive();
}

// The launch facts and the pending relaunch are tested before the monitor's status, so a live "Up
// to date" cannot hide that a relaunch is needed. Each return ends the search, so the order of the
// tests is the order of precedence.
AccountSyncViewModel::Status AccountSyncViewModel::status() const
{
    if (!m_facts.isSyncAvailable) {
        return {QStringLiteral("Sync isn't available in this build."), QStringLiteral("icloud.slash")};
    }
    if (m_facts.syncOpenFailed && m_syncEnabled) {
        return {QStringLiteral("iCloud couldn't start. Stelvane will try again next time you open it."),
            QStringLiteral("exclamationmark.icloud")};
    }
    if (needsRelaunch()) {
        return {m_syncEnabled ? QStringLiteral("Relaunch Stelvane to start syncing.")
                              : QStringLiteral("Relaunch Stelvane to stop syncing."),
            QStringLiteral("arrow.clockwise.icloud")};
    }
    switch (m_sync.status()) {
    case SyncStatus::off:
        return {QStringLiteral("iCloud sync is off"), QStringLiteral("icloud.slash")};
    case SyncStatus::syncing:
        return {QStringLiteral("Syncing…"), QStringLiteral("arrow.triangle.2.circlepath.icloud")};
    case SyncStatus::upToDate:
        return {QStringLiteral("Up to date"), QStringLiteral("checkmark.icloud")};
    case SyncStatus::noAccount:
        return {QStringLiteral("Sign in to iCloud in System Settings to sync"),
            QStringLiteral("person.crop.circle.badge.questionmark")};
    case SyncStatus::error:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // listed ones.
        break;
    }
    return {QStringLiteral("iCloud isn't available right now. Stelvane will try again."),
        QStringLiteral("exclamationmark.icloud")};
}

QString AccountSyncViewModel::accountLabel() const
{
    const auto& profile = m_account.profile();
    if (!profile) {
        return notSignedInLabel;
    }
    // A profile may lack a name; that still counts as signed in and gets the anonymous label.
    return profile->displayName.value_or(anonymousLabel);
}

QString AccountSyncViewModel::deleteAccountMessage(bool isSignInAvailable) const
{
    const QString deletion = QStringLiteral("This signs you out and permanently deletes ")
        + (m_sync.isActive() ? everyDeviceScope : thisComputerScope) + u'.';
    if (!isSignInAvailable) {
        return deletion;
    }
    return deletion
        + QStringLiteral(" You can also manage Sign in with Apple in System Settings, under your Apple Account.");
}

void AccountSyncViewModel::deleteHistory()
{
    // Calling an empty std::function throws, so an action that was not installed is skipped.
    if (m_actions.deleteHistory) {
        m_actions.deleteHistory();
    }
}

void AccountSyncViewModel::relaunchApp()
{
    if (m_actions.relaunchApp) {
        m_actions.relaunchApp();
    }
}

} // namespace stelvane
