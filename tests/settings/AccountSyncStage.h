#pragma once

#include "app/foundation/Defaults.h"
#include "app/settings/AccountSyncViewModel.h"
#include "app/storage/AccountService.h"
#include "app/storage/CloudAccountStatusProviding.h"
#include "app/storage/CloudSyncEvents.h"
#include "app/storage/CredentialRevocationEvents.h"
#include "app/storage/PrunableHistory.h"
#include "app/storage/SyncMonitor.h"
#include "app/storage/SyncStatus.h"
#include "tests/storage/FakeSecureStore.h"
#include "tests/storage/UnreachableCredentialChecker.h"

#include <functional>
#include <memory>
#include <optional>

namespace stelvane::test {

// A cloud account that is always there.
class AvailableCloudAccount final : public CloudAccountStatusProviding {
public:
    void accountStatus(Completion completion) override { completion(CloudAccountStatus::available); }
};

// The real account and sync model over the real account service, on a system with a sign-in
// provider that cannot be reached, whose keychain answers on a later turn of the event loop,
// and the real sync monitor, whose status the test drives
// through the store's reports. The two actions count their calls.
struct AccountSyncStage {
    struct Setup {
        AccountSyncViewModel::Facts facts = {};
        // This run opened the mirrored store.
        bool mirrored = false;
        // The profile item in the keychain, as JSON.
        std::optional<QByteArray> storedProfile = std::nullopt;
    };

    AccountSyncStage(Defaults& suite, PrunableHistory& history, Setup setup)
        : keychain(setup.storedProfile)
    {
        account = std::make_unique<AccountService>(keychain, checker, revocations);
        sync = std::make_unique<SyncMonitor>(setup.mirrored, history, cloudAccount, events);
        sync->start();
        model = std::make_unique<AccountSyncViewModel>(*account, *sync, setup.facts, suite,
            AccountSyncViewModel::Actions{
                .deleteHistory =
                    [this] {
                        ++historyDeletions;
                        if (onDeleteHistory) {
                            onDeleteHistory();
                        }
                    },
                .relaunchApp = [this] { ++relaunches; },
            });
    }
    AccountSyncStage(const AccountSyncStage&) = delete;
    AccountSyncStage& operator=(const AccountSyncStage&) = delete;

    // The mirrored store reports what makes the monitor show `status`; an inactive monitor
    // ignores it.
    void report(SyncStatus status)
    {
        CloudSyncEvent event{CloudSyncEventType::exporting, Date(1000.0), false, std::nullopt};
        switch (status) {
        case SyncStatus::syncing:
            event.endDate.reset();
            break;
        case SyncStatus::upToDate:
            event.succeeded = true;
            break;
        case SyncStatus::noAccount:
            event.cloudErrorCode = CloudSyncEvent::notAuthenticatedCode;
            break;
        case SyncStatus::off:
        case SyncStatus::error:
            break;
        }
        Q_EMIT events.eventChanged(event);
    }

    FakeSecureStore keychain;
    UnreachableCredentialChecker checker;
    CredentialRevocationEvents revocations;
    AvailableCloudAccount cloudAccount;
    CloudSyncEvents events;
    int historyDeletions = 0;
    // Runs after each count of the delete-history action.
    std::function<void()> onDeleteHistory;
    int relaunches = 0;
    std::unique_ptr<AccountService> account;
    std::unique_ptr<SyncMonitor> sync;
    std::unique_ptr<AccountSyncViewModel> model;
};

} // namespace stelvane::test
