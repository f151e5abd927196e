#pragma once

#include "app/settings/SettingsForm.h"
#include "app/storage/AppleIDAuthorization.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace stelvane {

class AccountSyncViewModel;
class DialogPresenting;
class KitEnvironment;
class SettingsViewModel;
class SymbolLabel;

// The settings tab for the account, cloud sync, the privacy statement and the reset of all
// data. The account rows show the signed-in profile, else the sign-in button when the process
// may offer it, else nothing; they follow the account's profile as it loads and changes. Both
// destructive actions pass through a confirmation; the pane's only state of its own is whether
// the reset confirmation is showing.
class DataSettingsPane final : public SettingsForm {
    Q_OBJECT
public:
    // The sign-in provider, when the platform has one.
    struct SignIn {
        // The process may offer the sign-in; asked each time the account rows are shown.
        std::function<bool()> isEntitled = {};
        // Asks the provider for the full name only (no e-mail address); `done` runs later with
        // the outcome, and not at all once `context` is gone.
        std::function<void(QObject* context, std::function<void(const AuthorizationResult&)> done)> request = {};
    };

    // The footer of the account rows, the sync switch's title and the privacy note: only a run
    // that can sync names the cloud; otherwise the footer and the note say that everything
    // stays on this computer.
    static QString accountFooter(bool isSyncAvailable);
    static QString syncSwitchTitle(bool isSyncAvailable);
    static QString privacyNote(bool isSyncAvailable);

    DataSettingsPane(SettingsViewModel& model, AccountSyncViewModel& accountSync, const KitEnvironment& kit,
        DialogPresenting& dialogs, SignIn signIn, QWidget* parent = nullptr);
    // An open delete-account confirmation goes with the pane, and so does the model's flag.
    ~DataSettingsPane() override;

    // The reset confirmation is showing.
    bool showResetConfirmation() const { return m_showResetConfirmation; }

    // The reset confirmation's message: whether the deletion reaches the synced devices.
    static QString resetMessage(bool deletesEverywhere);

private:
    void buildAccountSection(const KitEnvironment& kit);
    void refresh() override;
    void refreshAccountRows();
    void askToDeleteAccount();
    void askToReset();
    void signIn();
    // The process may offer the sign-in; asked anew each time.
    bool isSignInEntitled() const;

    QPointer<AccountSyncViewModel> m_accountSync;
    DialogPresenting& m_dialogs;
    SignIn m_signIn;
    bool m_showResetConfirmation = false;
    // The delete-account confirmation is open, so the model's flag does not open a second.
    bool m_deleteAccountOpen = false;

    QWidget* m_signedInRow = nullptr;
    QLabel* m_accountLabel = nullptr;
    QWidget* m_signInRow = nullptr;
    QLabel* m_signInError = nullptr;
    QCheckBox* m_sync = nullptr;
    SymbolLabel* m_statusSymbol = nullptr;
    FormNote* m_statusText = nullptr;
    QPushButton* m_relaunch = nullptr;
};

} // namespace stelvane
