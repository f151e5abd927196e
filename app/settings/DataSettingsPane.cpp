/*
 * Builds the account, privacy and reset sections of the data tab and keeps the account rows in
 * step with the sync model. The constructor creates each widget once; after that, refresh() copies
 * the model's state into them whenever the model or its account signals a change. Clicks go the
 * other way, into the model. Deleting the account takes a detour: the button raises a flag in the
 * model, and the refresh that sees the flag opens the dialog. Dialog and sign-in answers can
 * arrive late, so their callbacks hold QPointers and check them first.
 */
#include "app/settings/DataSettingsPane.h"

#include "app/settings/AccountSyncViewModel.h"
#include "app/settings/SettingsViewModel.h"
#include "app/settings/SignInButton.h"
#include "app/storage/AccountService.h"
#include "app/ui_kit/DialogPresenting.h"
#include "shared/TypeRamp.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr int accountSymbolSize = 18;
constexpr int smallSymbolSize = 14;
constexpr int signInSpacing = 6;

// The row is passed as the layout's parent, so it owns the layout and becomes the parent of the
// widgets added to it. Zero margins keep the content flush with the row's edges.
QHBoxLayout* lineOf(QWidget* row)
{
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    return line;
}

// Plain text is forced because QLabel otherwise guesses the format: an account label or error
// message containing tags would be rendered as rich text instead of shown literally.
QLabel* plainLabel(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QString DataSettingsPane::accountFooter(bool isSyncAvailable)
{
    return isSyncAvailable
        ? QStringLiteral("Sync keeps your session history in your private iCloud, across your computer and iPhone. "
                         "Settings and calibration stay on each device. Signing in is optional — everything works "
                         "without it.")
        : QStringLiteral("Your session history, settings and calibration stay on this computer. Everything works "
                         "without an account.");
}

QString DataSettingsPane::syncSwitchTitle(bool isSyncAvailable)
{
    return isSyncAvailable ? QStringLiteral("Sync history with iCloud") : QStringLiteral("Sync history across devices");
}

// The shared first sentence ends in a space, which separates it from whichever second sentence is
// appended.
QString DataSettingsPane::privacyNote(bool isSyncAvailable)
{
    const QString collected
        = QStringLiteral("No analytics, no microphone or camera — only head motion from your head tracker. ");
    return collected
        + (isSyncAvailable ? QStringLiteral("iCloud sync is off unless you turn it on.")
                           : QStringLiteral("Your history stays on this computer."));
}

QString DataSettingsPane::resetMessage(bool deletesEverywhere)
{
    return deletesEverywhere
        ? QStringLiteral("This permanently deletes your history on this computer and on every device that syncs with "
                         "your iCloud, and restores default settings on this computer, including calibration.")
        : QStringLiteral("This permanently deletes your history and restores default settings, including calibration.");
}

// `dialogs` is kept as a reference and must outlive the pane, while the sync model is held in a
// QPointer and may go first. `kit` is only handed on to the symbols here.
DataSettingsPane::DataSettingsPane(SettingsViewModel& model, AccountSyncViewModel& accountSync,
    const KitEnvironment& kit, DialogPresenting& dialogs, SignIn signIn, QWidget* parent)
    : SettingsForm(model, parent)
    , m_accountSync(&accountSync)
    , m_dialogs(dialogs)
    , m_signIn(std::move(signIn))
{
    setObjectName(QStringLiteral("dataPane"));
    buildAccountSection(kit);

    FormSection* privacy = addSection(QStringLiteral("Privacy"));
    privacy->setObjectName(QStringLiteral("privacySection"));
    auto* statement = privacy->addRow(new QWidget);
    QHBoxLayout* statementLine = lineOf(statement);
    auto* shield = new SymbolLabel(kit, QStringLiteral("lock.shield"), Color::primaryLabel, smallSymbolSize);
    auto* statementTitle = plainLabel(QStringLiteral("privacyTitle"));
    statementTitle->setText(QStringLiteral("Your data, your control"));
    statementTitle->setFont(TypeRamp::font(TextStyle::callout, FontWeight::medium));
    statementLine->addWidget(shield, 0, Qt::AlignVCenter);
    statementLine->addWidget(statementTitle, 1, Qt::AlignVCenter);
    // Worded once from the availability at construction; refresh() does not touch this note.
    privacy->addNote(privacyNote(accountSync.isSyncAvailable()))->setObjectName(QStringLiteral("privacyNote"));

    FormSection* reset = addSection(QStringLiteral("Reset"));
    reset->setObjectName(QStringLiteral("resetSection"));
    auto* resetRow = reset->addRow(new QWidget);
    QHBoxLayout* resetLine = lineOf(resetRow);
    auto* resetNote = new FormNote(QStringLiteral(
        "Permanently deletes your session history and restores default settings, including calibration."));
    auto* resetButton = new DestructiveButton(QStringLiteral("Reset Data…"));
    resetButton->setObjectName(QStringLiteral("resetData"));
    resetLine->addWidget(resetNote, 1, Qt::AlignVCenter);
    resetLine->addWidget(resetButton, 0, Qt::AlignVCenter);
    connect(resetButton, &QPushButton::clicked, this, &DataSettingsPane::askToReset);

    connect(&accountSync, &AccountSyncViewModel::changed, this, [this] { refresh(); });
    // The account reports its error message through a signal of its own, so a failed sign-in
    // reaches the error label without relying on the model's `changed`.
    connect(&accountSync.account(), &AccountService::errorMessageChanged, this, [this] { refresh(); });
    // Has to come last, since refresh() uses the account widgets without null checks. If the
    // model's delete flag is already up, this first call also opens the confirmation.
    refresh();
}

// Lowers the model's flag only if this pane opened the confirmation. Left up, the flag would make
// the next pane's first refresh() open the dialog again. m_deleteAccountOpen stays true here, so a
// refresh set off by this call cannot open another one.
DataSettingsPane::~DataSettingsPane()
{
    if (m_deleteAccountOpen && m_accountSync) {
        m_accountSync->setConfirmingDeleteAccount(false);
    }
}

// Creates both the signed-in row and the sign-in row up front; refreshAccountRows() later decides
// which of them is visible. Needs a live m_accountSync, which the constructor guarantees by
// setting it from a reference.
void DataSettingsPane::buildAccountSection(const KitEnvironment& kit)
{
    FormSection* section = addSection(QStringLiteral("Account & Sync"));
    section->setObjectName(QStringLiteral("accountSection"));

    m_signedInRow = section->addRow(new QWidget);
    m_signedInRow->setObjectName(QStringLiteral("signedInRow"));
    QHBoxLayout* signedIn = lineOf(m_signedInRow);
    auto* person
        = new SymbolLabel(kit, QStringLiteral("person.crop.circle.fill"), Color::secondaryLabel, accountSymbolSize);
    m_accountLabel = plainLabel(QStringLiteral("accountLabel"));
    auto* signOut = new QPushButton(QStringLiteral("Sign Out"));
    signOut->setObjectName(QStringLiteral("signOut"));
    auto* deleteAccount = new DestructiveButton(QStringLiteral("Delete Account…"));
    deleteAccount->setObjectName(QStringLiteral("deleteAccount"));
    signedIn->addWidget(person, 0, Qt::AlignVCenter);
    // The stretch of 1 gives the label the spare width and so pushes both buttons to the right
    // edge.
    signedIn->addWidget(m_accountLabel, 1, Qt::AlignVCenter);
    signedIn->addWidget(signOut, 0, Qt::AlignVCenter);
    signedIn->addWidget(deleteAccount, 0, Qt::AlignVCenter);

    m_signInRow = section->addRow(new QWidget);
    m_signInRow->setObjectName(QStringLiteral("signInRow"));
    auto* signInColumn = new QVBoxLayout(m_signInRow);
    signInColumn->setContentsMargins(0, 0, 0, 0);
    signInColumn->setSpacing(signInSpacing);
    auto* signInButton = new SignInButton;
    m_signInError = plainLabel(QStringLiteral("signInError"));
    m_signInError->setWordWrap(true);
    signInColumn->addWidget(signInButton, 0, Qt::AlignLeft);
    signInColumn->addWidget(m_signInError);

    m_sync = section->addSwitch(syncSwitchTitle(m_accountSync->isSyncAvailable()), QStringLiteral("syncSwitch"));

    auto* statusRow = section->addRow(new QWidget);
    statusRow->setObjectName(QStringLiteral("statusRow"));
    QHBoxLayout* status = lineOf(statusRow);
    // Starts without a symbol; refresh() sets it from the model's status along with the text.
    m_statusSymbol = new SymbolLabel(kit, {}, Color::secondaryLabel, smallSymbolSize);
    m_statusText = new FormNote;
    m_statusText->setObjectName(QStringLiteral("syncStatus"));
    m_relaunch = new QPushButton(QStringLiteral("Relaunch Stelvane"));
    m_relaunch->setObjectName(QStringLiteral("relaunch"));
    status->addWidget(m_statusSymbol, 0, Qt::AlignVCenter);
    status->addWidget(m_statusText, 1, Qt::AlignVCenter);
    status->addWidget(m_relaunch, 0, Qt::AlignVCenter);

    // Availability is decided at launch, so the footer is worded once.
    section->addFooter(accountFooter(m_accountSync->isSyncAvailable()))->setObjectName(QStringLiteral("accountFooter"));

    // The model may be destroyed before the pane, so each handler tests the pointer at the time of
    // the click.
    connect(signOut, &QPushButton::clicked, this, [this] {
        if (m_accountSync) {
            m_accountSync->account().signOut();
        }
    });
    // Only raises the flag. The dialog is opened by the next refresh() that finds it set.
    connect(deleteAccount, &QPushButton::clicked, this, [this] {
        if (m_accountSync) {
            m_accountSync->setConfirmingDeleteAccount(true);
        }
    });
    connect(signInButton, &QAbstractButton::clicked, this, &DataSettingsPane::signIn);
    // `clicked` fires for user action only, not for the setChecked() in refresh(), so loading the
    // model's value is never written back as a choice.
    connect(m_sync, &QCheckBox::clicked, this, [this](bool on) {
        if (m_accountSync) {
            m_accountSync->setSyncEnabled(on);
        }
        // Reads the value back at once, so the switch shows what the model holds even if it did
        // not take the new setting.
        refresh();
    });
    connect(m_relaunch, &QPushButton::clicked, this, [this] {
        if (m_accountSync) {
            m_accountSync->relaunchApp();
        }
    });
}

// Does nothing once the model is gone, leaving the widgets with their last content. The switch is
// disabled without sync but still shows the stored value.
void DataSettingsPane::refresh()
{
    if (!m_accountSync) {
        return;
    }
    const AccountSyncViewModel& model = *m_accountSync;
    refreshAccountRows();
    m_sync->setChecked(model.syncEnabled());
    m_sync->setEnabled(model.isSyncAvailable());
    const AccountSyncViewModel::Status status = model.status();
    m_statusSymbol->setSymbol(status.symbol, Color::secondaryLabel);
    m_statusText->setText(status.text);
    m_relaunch->setVisible(model.needsRelaunch());
    // The second condition matters because the model's flag stays up while the dialog is open:
    // without it, each change signalled meanwhile would open one more dialog.
    if (model.isConfirmingDeleteAccount() && !m_deleteAccountOpen) {
        askToDeleteAccount();
    }
}

// Relies on refresh() having checked m_accountSync. A profile shows the signed-in row; no profile
// but an entitlement shows the sign-in row; with neither, both rows are hidden.
void DataSettingsPane::refreshAccountRows()
{
    const AccountService& account = m_accountSync->account();
    const bool signedIn = account.profile().has_value();
    // The entitlement is asked again each time, as the rows are rebuilt.
    const bool offersSignIn = !signedIn && isSignInEntitled();
    m_signedInRow->setVisible(signedIn);
    m_accountLabel->setText(m_accountSync->accountLabel());
    m_signInRow->setVisible(offersSignIn);
    // The label sits inside the sign-in row, so a message is seen only while that row is visible.
    // Without a message it is hidden as well as emptied, and takes up no space.
    m_signInError->setText(account.errorMessage().value_or(QString()));
    m_signInError->setVisible(account.errorMessage().has_value());
}

// Marks the dialog as open before asking for it. Setting the mark afterwards would let a refresh
// in between open a second dialog, and would leave the mark stuck if the answer came before
// confirm() returned.
void DataSettingsPane::askToDeleteAccount()
{
    m_deleteAccountOpen = true;
    const Confirmation confirmation{
        .title = QStringLiteral("Delete your account?"),
        .message = m_accountSync->deleteAccountMessage(isSignInEntitled()),
        .confirmTitle = QStringLiteral("Delete Account and History"),
    };
    // Captures a QPointer instead of `this`, as the pane may be destroyed before the user answers.
    m_dialogs.confirm(this, confirmation, [self = QPointer(this)](bool confirmed) {
        if (!self) {
            return;
        }
        self->m_deleteAccountOpen = false;
        AccountSyncViewModel* model = self->m_accountSync;
        if (!model) {
            return;
        }
        // Lowered for either answer, and before signing out: m_deleteAccountOpen is already false,
        // so a refresh caused by the sign-out would open the dialog again if the flag were still
        // up.
        model->setConfirmingDeleteAccount(false);
        if (confirmed) {
            model->account().signOut();
            model->deleteHistory();
        }
    });
}

// Ignores the click if the settings model is gone or a confirmation is already showing. The
// message is chosen when the dialog opens and does not follow later changes.
void DataSettingsPane::askToReset()
{
    SettingsViewModel* model = liveModel();
    if (!model || m_showResetConfirmation) {
        return;
    }
    m_showResetConfirmation = true;
    const Confirmation confirmation{
        .title = QStringLiteral("Reset all data?"),
        .message = resetMessage(model->deletesEverywhere()),
        .confirmTitle = QStringLiteral("Reset Everything"),
    };
    m_dialogs.confirm(this, confirmation, [self = QPointer(this)](bool confirmed) {
        if (!self) {
            return;
        }
        self->m_showResetConfirmation = false;
        // Fetched again instead of captured, because the model can go away while the dialog is
        // open. Cancelling only clears the flag above.
        SettingsViewModel* current = self->liveModel();
        if (confirmed && current) {
            current->resetEverything();
        }
    });
}

// Calling an empty std::function throws, so it is tested first; a provider without this function
// counts as not entitled and the sign-in row stays hidden.
bool DataSettingsPane::isSignInEntitled() const
{
    return m_signIn.isEntitled && m_signIn.isEntitled();
}

// Without a request function the click has no effect.
void DataSettingsPane::signIn()
{
    if (!m_signIn.request || !m_accountSync) {
        return;
    }
    // The answer goes straight to the account, so the callback guards the account and not the
    // pane. The pane learns of the outcome through the signals connected in the constructor.
    m_signIn.request(this, [account = QPointer(&m_accountSync->account())](const AuthorizationResult& result) {
        if (account) {
            account->handleAuthorization(result);
        }
    });
}

} // namespace stelvane
