/*
 * Checks what the account and sync model tells its view: status text and symbol, relaunch hint,
 * account label and delete message. Each test gets an AccountSyncStage, which joins the model to
 * an account service and a sync monitor; the test then flips the switch, settles the keychain or
 * sends a store report, and reads the model back. The stored switch expresses what the user wants,
 * while `mirrored` is fixed for the run, and much of the expected text comes from comparing the
 * two. The defaults outlive each stage, so a switch written in one run is still there for the
 * next.
 */
#include "app/settings/AccountSyncViewModel.h"

#include "app/foundation/MemoryDefaults.h"
#include "app/storage/ModelStore.h"
#include "tests/settings/AccountSyncStage.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace stelvane {
namespace {

using Facts = AccountSyncViewModel::Facts;

// Gives the sync monitor a history with nothing to prune. The revision stays 0 whatever is set, so
// no state passes from one stage to the next.
class NoHistory final : public PrunableHistory {
public:
    void pruneDuplicates() override { }
    qint64 revision() const override { return 0; }
    void setRevision(qint64) override { }
};

class AccountSyncViewModelTest : public ::testing::Test {
protected:
    // The model of a run; `stored` is the switch the previous run left, none when never set.
    AccountSyncViewModel& build(test::AccountSyncStage::Setup setup, std::optional<bool> stored = std::nullopt)
    {
        // Written before the stage exists, because the model must already report this value when
        // build() returns. None leaves the key as it was, so a caller reusing the fixture has to
        // remove it first.
        if (stored) {
            defaults.setBool(ModelStore::cloudEnabledKey, *stored);
        }
        // Replaces the previous stage and destroys its model, so a reference returned by an
        // earlier build() must not be used after this.
        stage = std::make_unique<test::AccountSyncStage>(defaults, history, std::move(setup));
        // The keychain answers on a later turn; settling it here means callers get a model whose
        // account is already loaded.
        stage->keychain.settle();
        return *stage->model;
    }

    MemoryDefaults defaults;
    NoHistory history;
    // Declared after the defaults and the history so that it is destroyed before them, as its
    // objects were built on both.
    std::unique_ptr<test::AccountSyncStage> stage;
};

const QString offText = QStringLiteral("iCloud sync is off");
const QString unavailableText = QStringLiteral("Sync isn't available in this build.");
const QString failedText = QStringLiteral("iCloud couldn't start. Stelvane will try again next time you open it.");
// Expected when the switch is on but the run opened without mirroring; the next text is for the
// reverse, a mirrored run with the switch off.
const QString startText = QStringLiteral("Relaunch Stelvane to start syncing.");
const QString stopText = QStringLiteral("Relaunch Stelvane to stop syncing.");

TEST_F(AccountSyncViewModelTest, StatusAndRelaunchFollowTheLaunchFactsTheSwitchAndTheMonitor)
{
    const Facts entitled{.isSyncAvailable = true};
    // Sync was available but the mirrored store failed to open, so the rows using this have
    // `mirrored` false even with the switch stored as on.
    const Facts fellBack{.isSyncAvailable = true, .syncOpenFailed = true};
    // The rows fix an order of precedence. Without the entitlement the text is the unavailable
    // one, whatever else is set. A failed start with the switch on comes next and asks for no
    // relaunch, although switch and mirror differ. Otherwise a difference between switch and
    // mirror asks for a relaunch, both off gives the off text, and both on shows the monitor's
    // status.
    const struct Row {
        const char* name;
        Facts facts;
        bool mirrored;
        std::optional<bool> stored;
        // Values assigned in turn after the model is built; {true, false} ends where it began, so
        // no relaunch is wanted.
        std::vector<bool> switches;
        std::optional<SyncStatus> report;
        QString text;
        const char* symbol;
        bool relaunch;
    } rows[] = {
        {"no entitlement, off", {}, false, std::nullopt, {}, std::nullopt, unavailableText, "icloud.slash", false},
        {"no entitlement, switched on", {}, false, false, {true}, std::nullopt, unavailableText, "icloud.slash", false},
        {"no entitlement, a mirror that says it is up to date", {}, true, true, {false}, SyncStatus::upToDate,
            unavailableText, "icloud.slash", false},
        {"no entitlement, a failed start", {.syncOpenFailed = true}, false, true, {}, std::nullopt, unavailableText,
            "icloud.slash", false},
        {"first run", entitled, false, std::nullopt, {}, std::nullopt, offText, "icloud.slash", false},
        {"first run, switched on", entitled, false, std::nullopt, {true}, std::nullopt, startText,
            "arrow.clockwise.icloud", true},
        {"first run, switched on and off again", entitled, false, std::nullopt, {true, false}, std::nullopt, offText,
            "icloud.slash", false},
        {"mirrored, switched off", entitled, true, true, {false}, std::nullopt, stopText, "arrow.clockwise.icloud",
            true},
        {"mirrored, switched off and on again", entitled, true, true, {false, true}, SyncStatus::upToDate,
            QStringLiteral("Up to date"), "checkmark.icloud", false},
        {"fell back, on", fellBack, false, true, {}, std::nullopt, failedText, "exclamationmark.icloud", false},
        {"fell back, switched off", fellBack, false, true, {false}, std::nullopt, offText, "icloud.slash", false},
        {"fell back, switched off and on again", fellBack, false, true, {false, true}, std::nullopt, failedText,
            "exclamationmark.icloud", false},
        {"mirrored, syncing", entitled, true, true, {}, SyncStatus::syncing, QStringLiteral("Syncing…"),
            "arrow.triangle.2.circlepath.icloud", false},
        {"mirrored, up to date", entitled, true, true, {}, SyncStatus::upToDate, QStringLiteral("Up to date"),
            "checkmark.icloud", false},
        {"mirrored, no account", entitled, true, true, {}, SyncStatus::noAccount,
            QStringLiteral("Sign in to iCloud in System Settings to sync"), "person.crop.circle.badge.questionmark",
            false},
        {"mirrored, failing", entitled, true, true, {}, SyncStatus::error,
            QStringLiteral("iCloud isn't available right now. Stelvane will try again."), "exclamationmark.icloud",
            false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The defaults are shared by all rows, so without this a row with no stored switch would
        // inherit the previous row's.
        defaults.remove(ModelStore::cloudEnabledKey);
        AccountSyncViewModel& model = build({.facts = row.facts, .mirrored = row.mirrored}, row.stored);
        EXPECT_EQ(model.syncEnabled(), row.stored.value_or(false));
        // Sent before the switches are flipped, although the field comes after them. In the row
        // switched off and on again, the up-to-date report has to survive both flips to be shown
        // at the end.
        if (row.report) {
            stage->report(*row.report);
        }
        for (const bool on : row.switches) {
            model.setSyncEnabled(on);
        }
        EXPECT_EQ(model.statusText(), row.text);
        EXPECT_EQ(model.statusSymbol(), QLatin1String(row.symbol));
        EXPECT_EQ(model.needsRelaunch(), row.relaunch);
    }
}

TEST_F(AccountSyncViewModelTest, EveryAssignmentStoresTheSwitchButOnlyAChangeNotifies)
{
    AccountSyncViewModel& model = build({.facts = {.isSyncAvailable = true}});
    // Attached after build(), so signals sent while the stage was set up are not counted.
    QSignalSpy changes(&model, &AccountSyncViewModel::changed);

    // No switch was stored, so the model already reads false and this assignment changes nothing
    // except the stored key.
    model.setSyncEnabled(false);
    EXPECT_EQ(defaults.boolValue(ModelStore::cloudEnabledKey), false); // written though unchanged
    EXPECT_EQ(changes.count(), 0);

    model.setSyncEnabled(true);
    EXPECT_EQ(defaults.boolValue(ModelStore::cloudEnabledKey), true);
    EXPECT_EQ(changes.count(), 1);
    model.setSyncEnabled(true);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(AccountSyncViewModelTest, NotifiesWhenTheMonitorOrTheAccountChanges)
{
    // Doesn't use build(), because that settles the keychain before returning and the first
    // notification would be gone before the spy exists.
    stage = std::make_unique<test::AccountSyncStage>(
        defaults, history, test::AccountSyncStage::Setup{.mirrored = true, .storedProfile = R"({"userID":"u1"})"});
    const AccountSyncViewModel& model = *stage->model;
    QSignalSpy changes(&model, &AccountSyncViewModel::changed);
    EXPECT_EQ(model.accountLabel(), QStringLiteral("Not signed in")); // the keychain has not answered yet

    stage->keychain.settle();
    // The profile has a user ID but no display name, so the label falls back to the general
    // signed-in text.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model.accountLabel(), QStringLiteral("Signed in with Apple"));

    // The stage sends an export event without an end date. The monitor acts on it because this run
    // is mirrored; an inactive one would ignore it.
    stage->report(SyncStatus::syncing);
    EXPECT_EQ(changes.count(), 2);
    stage->account->signOut();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(model.accountLabel(), QStringLiteral("Not signed in"));
}

TEST_F(AccountSyncViewModelTest, TheAccountLabelShowsTheStoredName)
{
    AccountSyncViewModel& model = build({.storedProfile = R"({"userID":"u1","displayName":"Robin"})"});
    EXPECT_EQ(model.accountLabel(), QStringLiteral("Robin"));
}

TEST_F(AccountSyncViewModelTest, TheDeleteMessageNamesEverySyncedDeviceWhileThisRunMirrors)
{
    const QString thisComputer
        = QStringLiteral("This signs you out and permanently deletes your session history on this computer.");
    const QString everywhere = QStringLiteral(
        "This signs you out and permanently deletes your session history on this computer and on every device that "
        "syncs with your iCloud.");
    const QString manage
        = QStringLiteral(" You can also manage Sign in with Apple in System Settings, under your Apple Account.");
    AccountSyncViewModel& mirrored = build({.facts = {.isSyncAvailable = true}, .mirrored = true}, true);
    // The switch is off now, but the run goes on mirroring until a relaunch, so the message must
    // still mention the other devices.
    mirrored.setSyncEnabled(false);
    EXPECT_EQ(mirrored.deleteAccountMessage(true), everywhere + manage);

    // This second build() ends the life of the first model, which is why its message is checked
    // above. The switch is then turned on without a mirror, and the message must stay with this
    // computer.
    AccountSyncViewModel& local = build({.facts = {.isSyncAvailable = true}}, false);
    local.setSyncEnabled(true);
    EXPECT_EQ(local.deleteAccountMessage(true), thisComputer + manage);
    // Without the sign-in provider there is nothing of it to manage.
    EXPECT_EQ(local.deleteAccountMessage(false), thisComputer);
}

} // namespace
} // namespace stelvane
