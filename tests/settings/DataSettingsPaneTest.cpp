/*
 * Opens the data settings pane over working models and checks what it shows, what it asks and what
 * reaches the store, the settings file and the keychain. A test prepares the store, then calls
 * open(), which builds the account stage and the pane, while the settings model and the history
 * belong to the fixture and outlast an opened pane. Account changes show after keychain.settle(),
 * and a destructive button raises a dialog that acts once answer() is called. Sign-in is held in
 * the same way, with its callback parked in signInDone. Widgets are found by object name, so these
 * strings must match the pane's.
 */
#include "app/settings/DataSettingsPane.h"

#include "app/foundation/SettingsFileDefaults.h"
#include "app/settings/AccountSyncViewModel.h"
#include "app/storage/AccountService.h"
#include "app/storage/ModelStore.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/settings/AccountSyncStage.h"
#include "tests/settings/SettingsStage.h"
#include "tests/support/CalibratedSettings.h"
#include "tests/ui_kit/FakeDialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace stelvane {
namespace {

constexpr Date start{800'000'000.0};
const QByteArray namedProfile = R"({"userID":"001234.abcd","displayName":"Robin"})";

// Listed as a base ahead of the stage, because the stage's constructor takes the file by reference
// and bases are built in the order listed. Inside, the folder comes before the file whose path it
// supplies, and on teardown the file object goes before the folder is removed.
struct FileSuite {
    QTemporaryDir folder;
    SettingsFileDefaults file{folder.filePath(QStringLiteral("global.orrowin.stelvane.mac.conf"))};
};

// The Data pane over the real settings model on a settings file and a SQLite store, the real
// account and sync model over a keychain that answers on a later turn, and confirmations the
// test answers.
class DataSettingsPaneTest : public ::testing::Test, protected FileSuite, protected test::SettingsStage {
protected:
    DataSettingsPaneTest()
        : test::SettingsStage(file, start)
    {
        // Counts the requests instead of opening anything, so a test can tell one request from
        // none or two.
        model->setOnRequestOnboarding([this] { ++onboardingRequests; });
    }

    // The pane of a run; the keychain has not answered yet.
    DataSettingsPane& open(test::AccountSyncStage::Setup setup = {}, bool signInEntitled = false)
    {
        // A further call in the same test replaces the account stage and the pane, while the
        // store, the history and the dialogs carry over from the call before.
        accounts = std::make_unique<test::AccountSyncStage>(file, *history, std::move(setup));
        // Joins account deletion to the same history that sessionCount() reads, so a confirmed
        // deletion can be seen in the store and not just as a callback.
        accounts->onDeleteHistory = [this] { history->deleteAll(); };
        // The sign-in request finishes nothing by itself: it keeps the callback, so the test picks
        // the moment and the result. The entitlement is a captured copy and stays fixed for the
        // life of this pane.
        pane = std::make_unique<DataSettingsPane>(*model, *accounts->model, kit, dialogs,
            DataSettingsPane::SignIn{
                .isEntitled = [signInEntitled] { return signInEntitled; },
                .request = [this](QObject*,
                               std::function<void(const AuthorizationResult&)> done) { signInDone = std::move(done); },
            });
        pane->show();
        return *pane;
    }

    // Searches the pane's whole widget tree by object name and type. A name that is not there
    // records a failure but does not end the test, and null goes back to the caller.
    template <class W = QWidget>
    W* find(const char* name) const
    {
        auto* found = pane->findChild<W*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Visibility is asked relative to the pane, so a widget inside a hidden container counts as
    // hidden, whatever the state of the window itself.
    bool shown(const char* name) const { return find(name)->isVisibleTo(pane.get()); }
    QString textOf(const char* name) const { return find<QLabel>(name)->text(); }
    void click(const char* name) const { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }

    // A ten-minute session that ends at the clock's start, from 600 seconds before it. The
    // assertion returns from this helper only, so the calling test goes on after a failure.
    void recordSession()
    {
        ASSERT_TRUE(history->recordSession(PostureSession{.startDate = start.addingSeconds(-600), .endDate = start}));
    }
    qsizetype sessionCount() const { return history->allSessions()->size(); }

    KitEnvironment kit;
    test::FakeDialogs dialogs;
    std::unique_ptr<test::AccountSyncStage> accounts;
    std::unique_ptr<DataSettingsPane> pane;
    std::function<void(const AuthorizationResult&)> signInDone;
    int onboardingRequests = 0;
};

TEST_F(DataSettingsPaneTest, TheAccountRowsFollowTheProfileAndTheEntitlement)
{
    // A stored profile wins over the entitlement: with both, only the signed-in row shows. The
    // sign-in row needs the entitlement and no profile, so the two rows do not appear together in
    // any of these cases.
    const struct {
        const char* name;
        std::optional<QByteArray> profile;
        bool entitled;
        bool signedInRow;
        bool signInRow;
    } rows[] = {
        {"neither", std::nullopt, false, false, false},
        {"a stored profile, no entitlement", namedProfile, false, true, false},
        {"a stored profile, entitled", namedProfile, true, true, false},
        {"entitled, no profile", std::nullopt, true, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        open({.storedProfile = row.profile}, row.entitled);
        EXPECT_FALSE(shown("signedInRow")); // until the keychain answers
        accounts->keychain.settle();
        EXPECT_EQ(shown("signedInRow"), row.signedInRow);
        EXPECT_EQ(shown("signInRow"), row.signInRow);
        EXPECT_TRUE(shown("syncSwitch"));
        EXPECT_TRUE(shown("statusRow"));
    }
    // The pane still open is that of the last table row, which has no profile, so the label
    // carries its signed-out text.
    EXPECT_EQ(textOf("accountLabel"), QStringLiteral("Not signed in"));
}

// The row is looked up before the keychain answers and again afterwards; equal pointers mean that
// the pane updates the widget and does not rebuild it. text() returns the markup unchanged in
// either format, so it is the text format check that shows the tags are displayed as characters.
TEST_F(DataSettingsPaneTest, AProfileThatArrivesLateShowsInPlaceWithItsNameAsPlainText)
{
    open({.storedProfile = R"({"userID":"u1","displayName":"<b>Robin</b>"})"});
    QWidget* row = find("signedInRow");
    accounts->keychain.settle();
    EXPECT_EQ(find("signedInRow"), row);
    EXPECT_TRUE(row->isVisibleTo(pane.get()));
    EXPECT_EQ(textOf("accountLabel"), QStringLiteral("<b>Robin</b>"));
    EXPECT_EQ(find<QLabel>("accountLabel")->textFormat(), Qt::PlainText);
}

// Sign-out acts without a confirmation, hence the empty dialog list, and its keychain removal is
// complete only after the second settle(). The session count and the zero deletions show that
// leaving the account does not touch the local history.
TEST_F(DataSettingsPaneTest, SignOutKeepsTheSessionsAndRemovesTheKeychainItem)
{
    recordSession();
    open({.storedProfile = namedProfile});
    accounts->keychain.settle();

    click("signOut");
    accounts->keychain.settle();

    EXPECT_FALSE(accounts->keychain.items.contains(AccountService::profileKey));
    EXPECT_FALSE(shown("signedInRow"));
    EXPECT_EQ(sessionCount(), 1);
    EXPECT_EQ(accounts->historyDeletions, 0);
    EXPECT_TRUE(dialogs.open.empty());
}

TEST_F(DataSettingsPaneTest, DeletingTheAccountEmptiesTheHistoryAfterTheConfirmation)
{
    recordSession();
    // A profile stored while this desktop offers no sign-in, as here.
    open({.storedProfile = namedProfile});
    accounts->keychain.settle();

    click("deleteAccount");
    EXPECT_TRUE(accounts->model->isConfirmingDeleteAccount());
    ASSERT_EQ(dialogs.open.size(), 1U);
    // This reference points into dialogs.open, which the answer below empties, so it is read only
    // before that.
    const Confirmation& asked = dialogs.open.front().confirmation;
    EXPECT_EQ(asked.title, QStringLiteral("Delete your account?"));
    // The false passed here matches a pane opened without the entitlement.
    EXPECT_EQ(asked.message, accounts->model->deleteAccountMessage(false));
    EXPECT_EQ(asked.confirmTitle, QStringLiteral("Delete Account and History"));
    EXPECT_EQ(asked.cancelTitle, QStringLiteral("Cancel"));

    dialogs.answer(true);
    accounts->keychain.settle();

    EXPECT_FALSE(accounts->model->isConfirmingDeleteAccount());
    EXPECT_FALSE(accounts->keychain.items.contains(AccountService::profileKey));
    EXPECT_FALSE(shown("signedInRow"));
    // No sign-in row takes the place of the signed-in one, because this pane was opened without
    // the entitlement.
    EXPECT_FALSE(shown("signInRow"));
    EXPECT_EQ(sessionCount(), 0);
    EXPECT_TRUE(dialogs.open.empty());
}

TEST_F(DataSettingsPaneTest, TheDeleteConfirmationPointsAtTheSystemsSignInOnlyWhereItExists)
{
    for (const bool entitled : {false, true}) {
        SCOPED_TRACE(entitled);
        open({.storedProfile = namedProfile}, entitled);
        accounts->keychain.settle();
        click("deleteAccount");
        ASSERT_EQ(dialogs.open.size(), 1U);
        const QString message = dialogs.open.front().confirmation.message;
        EXPECT_EQ(message.contains(QStringLiteral("System Settings")), entitled) << message.toStdString();
        // Answering closes the dialog, so the next round again finds exactly one.
        dialogs.answer(false);
    }
}

TEST_F(DataSettingsPaneTest, CancellingEitherConfirmationChangesNothing)
{
    for (const char* button : {"deleteAccount", "resetData"}) {
        SCOPED_TRACE(button);
        // Calibrated settings differ from the defaults, so a reset that ran in spite of the cancel
        // would show in the comparison below.
        store.setSettings(test::calibratedSettings());
        recordSession();
        open({.storedProfile = namedProfile});
        accounts->keychain.settle();
        // Taken in each round because the session from the first round is still stored in the
        // second: cancelling removed nothing.
        const qsizetype sessions = sessionCount();

        click(button);
        ASSERT_EQ(dialogs.open.size(), 1U);
        dialogs.answer(false);
        accounts->keychain.settle();

        // Both flags are checked in both rounds: the clicked button's confirmation must be
        // cleared, and the other one must not have been raised.
        EXPECT_FALSE(accounts->model->isConfirmingDeleteAccount());
        EXPECT_FALSE(pane->showResetConfirmation());
        EXPECT_TRUE(shown("signedInRow"));
        EXPECT_TRUE(accounts->keychain.items.contains(AccountService::profileKey));
        EXPECT_EQ(sessionCount(), sessions);
        EXPECT_EQ(store.settings(), test::calibratedSettings());
        EXPECT_EQ(onboardingRequests, 0);
    }
}

TEST_F(DataSettingsPaneTest, ResetEverythingRestoresTheDefaultsEmptiesTheHistoryAndAsksForOnboarding)
{
    AppSettings used = test::calibratedSettings();
    // Gives the reset this flag to undo as well; the comparison with the defaults covers it.
    used.hasCompletedOnboarding = true;
    store.setSettings(used);
    recordSession();
    open();

    click("resetData");
    EXPECT_TRUE(pane->showResetConfirmation());
    ASSERT_EQ(dialogs.open.size(), 1U);
    EXPECT_EQ(dialogs.open.front().confirmation.title, QStringLiteral("Reset all data?"));
    EXPECT_EQ(dialogs.open.front().confirmation.confirmTitle, QStringLiteral("Reset Everything"));
    dialogs.answer(true);

    // No keychain settle() comes first: the settings, the history and the onboarding request are
    // all dealt with by the time answer() returns.
    EXPECT_FALSE(pane->showResetConfirmation());
    EXPECT_EQ(store.settings(), AppSettings::defaults());
    EXPECT_EQ(sessionCount(), 0);
    EXPECT_EQ(onboardingRequests, 1);
}

TEST_F(DataSettingsPaneTest, TheResetMessageSaysWhetherTheSyncedDevicesLoseTheirHistoryToo)
{
    open();
    for (const bool everywhere : {false, true}) {
        SCOPED_TRACE(everywhere);
        // The wording follows this flag on the settings model at the time of the click: the same
        // pane serves both rounds, and its sync facts do not change.
        model->setDeletesEverywhere(everywhere);
        click("resetData");
        ASSERT_EQ(dialogs.open.size(), 1U);
        EXPECT_EQ(dialogs.open.front().confirmation.message,
            everywhere ? QStringLiteral("This permanently deletes your history on this computer and on every device "
                                        "that syncs with your iCloud, and restores default settings on this "
                                        "computer, including calibration.")
                       : QStringLiteral("This permanently deletes your history and restores default settings, "
                                        "including calibration."));
        dialogs.answer(false);
    }
}

TEST_F(DataSettingsPaneTest, TheSwitchIsOffAndDisabledWithoutTheCloud)
{
    // The default setup leaves sync unavailable, so the switch is there but cannot be used, and no
    // relaunch is offered.
    open();
    auto* sync = find<QCheckBox>("syncSwitch");
    EXPECT_FALSE(sync->isEnabled());
    EXPECT_FALSE(sync->isChecked());
    EXPECT_EQ(sync->text(), QStringLiteral("Sync history across devices"));
    EXPECT_EQ(find<QLabel>("syncStatus")->text(), QStringLiteral("Sync isn't available in this build."));
    EXPECT_FALSE(shown("relaunch"));
}

TEST_F(DataSettingsPaneTest, TheFooterSwitchAndPrivacyNotePromiseSyncOnlyWhereThisRunCanSync)
{
    for (const bool available : {false, true}) {
        SCOPED_TRACE(available);
        open({.facts = {.isSyncAvailable = available}});
        EXPECT_EQ(find<QCheckBox>("syncSwitch")->text().contains(QStringLiteral("iCloud")), available);
        for (const char* name : {"accountFooter", "privacyNote"}) {
            SCOPED_TRACE(name);
            const QString text = textOf(name);
            EXPECT_EQ(text.contains(QStringLiteral("iCloud")), available) << text.toStdString();
            // The full stop belongs to the search: only a sentence that ends there counts, so the
            // text for a run that can sync may still mention this computer elsewhere.
            EXPECT_EQ(text.contains(QStringLiteral("on this computer.")), !available);
        }
    }
}

TEST_F(DataSettingsPaneTest, TheSwitchStoresTheChoiceAndOffersARelaunchUntilItIsTurnedBack)
{
    open({.facts = {.isSyncAvailable = true}});
    auto* sync = find<QCheckBox>("syncSwitch");
    ASSERT_TRUE(sync->isEnabled());

    // The stored flag changes at once, while syncing itself waits for the next launch, as the
    // status says.
    sync->click();
    EXPECT_EQ(file.boolValue(ModelStore::cloudEnabledKey), true);
    EXPECT_EQ(find<QLabel>("syncStatus")->text(), QStringLiteral("Relaunch Stelvane to start syncing."));
    ASSERT_TRUE(shown("relaunch"));
    click("relaunch");
    // The stage counts the relaunch instead of performing it, so the same run goes on.
    EXPECT_EQ(accounts->relaunches, 1);

    // This returns to the value the run started with, so there is nothing left to relaunch for.
    sync->click();
    EXPECT_EQ(file.boolValue(ModelStore::cloudEnabledKey), false);
    EXPECT_EQ(find<QLabel>("syncStatus")->text(), QStringLiteral("iCloud sync is off"));
    EXPECT_FALSE(shown("relaunch"));
}

TEST_F(DataSettingsPaneTest, TheSignInButtonHandsTheOutcomeToTheAccount)
{
    open({}, true);
    accounts->keychain.settle();
    // The order matters: the failure's message is on show when the cancelled round starts, so the
    // empty text after that round proves that cancelling clears it.
    const struct {
        const char* name;
        AuthorizationResult result;
        std::optional<QString> error;
    } rows[] = {
        {"failed", std::unexpected(AuthorizationFailure{}), AccountService::signInFailedMessage},
        {"cancelled", std::unexpected(AuthorizationFailure{true, AuthorizationFailure::canceledCode}), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        click("signIn");
        ASSERT_TRUE(signInDone);
        // Takes the callback out before running it and leaves signInDone empty, so the assertion
        // above can pass in the next round only if the button made a new request.
        std::exchange(signInDone, nullptr)(row.result);
        EXPECT_EQ(shown("signInError"), row.error.has_value());
        EXPECT_EQ(textOf("signInError"), row.error.value_or(QString()));
    }

    click("signIn");
    // The credential carries nothing beyond "u9", so the label falls back to its general text.
    std::exchange(signInDone, nullptr)(AppleIDAuthorization{AppleIDCredential{QStringLiteral("u9"), std::nullopt}});
    accounts->keychain.settle();
    EXPECT_TRUE(shown("signedInRow"));
    EXPECT_FALSE(shown("signInRow"));
    EXPECT_EQ(textOf("accountLabel"), QStringLiteral("Signed in with Apple"));
}

} // namespace
} // namespace stelvane
