#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace stelvane {

class AccountService;
class Defaults;
class SyncMonitor;

// The model behind the Data pane's account and sync rows. It keeps the user's choice of cloud
// sync for the next launch (the store is opened, mirrored or not, only at launch), tells
// whether that choice differs from the store this run opened, turns the launch facts and the
// monitor's live status into one sentence and symbol, and words the account's label and the
// delete-account confirmation. The derived values are computed on every read; changed()
// follows the switch, the confirmation flag, the monitor's status and the account's profile.
// Main thread only; the account, the monitor and the defaults must outlive it.
class AccountSyncViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool syncEnabled READ syncEnabled WRITE setSyncEnabled NOTIFY changed)
    Q_PROPERTY(
        bool isConfirmingDeleteAccount READ isConfirmingDeleteAccount WRITE setConfirmingDeleteAccount NOTIFY changed)

public:
    // What the launch decided; fixed for the run.
    struct Facts {
        // The process may use the cloud mirror at all.
        bool isSyncAvailable = false;
        // The mirror was wanted and allowed, but the store opened as the local file.
        bool syncOpenFailed = false;
    };

    // Installed by the composition root; either may be empty.
    struct Actions {
        // Deletes every stored session.
        std::function<void()> deleteHistory;
        // Quits and starts the app again.
        std::function<void()> relaunchApp;
    };

    struct Status {
        QString text;
        QString symbol;
        friend bool operator==(const Status&, const Status&) = default;
    };

    static inline const QString notSignedInLabel = QStringLiteral("Not signed in");
    static inline const QString anonymousLabel = QStringLiteral("Signed in with Apple");

    // The switch starts as stored under the sync key, off when absent; no confirmation shows.
    AccountSyncViewModel(AccountService& account, const SyncMonitor& sync, Facts facts, Defaults& defaults,
        Actions actions, QObject* parent = nullptr);

    AccountService& account() const { return m_account; }
    bool isSyncAvailable() const { return m_facts.isSyncAvailable; }
    bool syncOpenFailed() const { return m_facts.syncOpenFailed; }

    // The choice for the next launch. Every assignment stores it, changed or not; only a
    // change notifies.
    bool syncEnabled() const { return m_syncEnabled; }
    void setSyncEnabled(bool enabled);

    // The delete-account confirmation is showing.
    bool isConfirmingDeleteAccount() const { return m_isConfirmingDeleteAccount; }
    void setConfirmingDeleteAccount(bool confirming);

    // The switch differs from the store this run opened, and a relaunch would act on it. Never
    // without the cloud, and not while a failed start is retried with the switch still on.
    bool needsRelaunch() const;
    Status status() const;
    QString statusText() const { return status().text; }
    QString statusSymbol() const { return status().symbol; }
    // The profile's name, else that someone is signed in, else that nobody is.
    QString accountLabel() const;
    // Says whether the deletion also reaches the synced devices: it does while this run
    // mirrors, whatever the switch says now. Points at the system's own management of the
    // sign-in only where the sign-in provider exists.
    QString deleteAccountMessage(bool isSignInAvailable) const;

    void deleteHistory();
    void relaunchApp();

Q_SIGNALS:
    void changed();

private:
    AccountService& m_account;
    const SyncMonitor& m_sync;
    const Facts m_facts;
    Defaults& m_defaults;
    Actions m_actions;
    bool m_syncEnabled = false;
    bool m_isConfirmingDeleteAccount = false;
};

} // namespace stelvane
