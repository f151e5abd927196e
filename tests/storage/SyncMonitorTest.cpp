/*
 * Drives a SyncMonitor with hand-fed input and checks the status it shows and how it tidies the
 * history. Starting the monitor queues a request in the fake account; the test answers it when it
 * likes, so events can be slipped in between request and answer. Account answers and sync events
 * both feed the status, while remote changes and successful imports lead to a prune followed by a
 * revision step.
 */
#include "app/storage/SyncMonitor.h"

#include "app/storage/CloudAccountStatusProviding.h"
#include "app/storage/PrunableHistory.h"
#include "app/storage/UnavailableCloudAccountStatus.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace stelvane;

namespace {

// The revision starts at 41, so one complete tidy shows as 42 and a doubled one as 43.
class FakeHistory final : public PrunableHistory {
public:
    void pruneDuplicates() override { ++prunes; }
    qint64 revision() const override { return m_revision; }
    void setRevision(qint64 revision) override
    {
        // The counter moves only after the duplicates are gone.
        EXPECT_GT(prunes, prunesAtLastRevision);
        prunesAtLastRevision = prunes;
        m_revision = revision;
    }

    int prunes = 0;
    int prunesAtLastRevision = 0;
    qint64 m_revision = 41;
};

class FakeAccount final : public CloudAccountStatusProviding {
public:
    void accountStatus(Completion completion) override { pending.push_back(std::move(completion)); }
    // Answers the oldest request first. One must be pending, because front() on an empty vector is
    // undefined.
    void answer(Result result)
    {
        // Taken out of the queue before it runs, so a completion that asks again can append to
        // `pending` without disturbing the one being called.
        auto completion = std::move(pending.front());
        pending.erase(pending.begin());
        completion(std::move(result));
    }

    std::vector<Completion> pending;
};

// A running event has no end date; its `false` means not succeeded yet, not failed.
CloudSyncEvent inFlight(CloudSyncEventType type = CloudSyncEventType::exporting)
{
    return CloudSyncEvent{type, std::nullopt, false, std::nullopt};
}

CloudSyncEvent finished(CloudSyncEventType type, bool succeeded, std::optional<int> errorCode = std::nullopt)
{
    return CloudSyncEvent{type, Date(1000.0), succeeded, errorCode};
}

class SyncMonitorTest : public ::testing::Test {
protected:
    // Built on first use so that a test can pick `active`; later calls return the same monitor and
    // ignore the argument.
    SyncMonitor& monitor(bool active = true)
    {
        if (!m_monitor) {
            m_monitor = std::make_unique<SyncMonitor>(active, history, account, events);
        }
        return *m_monitor;
    }
    // A started monitor whose first account check answered `available`.
    SyncMonitor& startedMonitor()
    {
        monitor().start();
        account.answer(CloudAccountStatus::available);
        return monitor();
    }
    void post(const std::optional<CloudSyncEvent>& event) { Q_EMIT events.eventChanged(event); }

    FakeHistory history;
    FakeAccount account;
    CloudSyncEvents events;
    // Declared last and so destroyed first, before the history, account and events it was built
    // on.
    std::unique_ptr<SyncMonitor> m_monitor;
};

} // namespace

TEST_F(SyncMonitorTest, InactiveMonitorStaysOffAndIgnoresEverything)
{
    SyncMonitor& sync = monitor(false);
    EXPECT_EQ(sync.status(), SyncStatus::off);
    sync.start();
    // Asking directly must be as inert as starting: neither call may leave a request in the queue.
    sync.refreshAccountStatus();
    EXPECT_TRUE(account.pending.empty());

    Q_EMIT events.remoteChange();
    Q_EMIT events.accountChanged();
    post(finished(CloudSyncEventType::importing, true));
    EXPECT_EQ(sync.status(), SyncStatus::off);
    EXPECT_EQ(history.prunes, 0);
    EXPECT_EQ(history.revision(), 41);
    EXPECT_TRUE(account.pending.empty());
}

TEST_F(SyncMonitorTest, StartsSyncingAndSubscribesOnce)
{
    EXPECT_EQ(monitor().status(), SyncStatus::syncing);
    monitor().start();
    monitor().start();
    EXPECT_EQ(account.pending.size(), 1u) << "a second start asks nothing";

    QSignalSpy changes(&monitor(), &SyncMonitor::statusChanged);
    Q_EMIT events.remoteChange();
    EXPECT_EQ(history.prunes, 1);
    EXPECT_EQ(history.revision(), 42) << "one subscription, one move";
    EXPECT_EQ(changes.count(), 0) << "remote changes leave the status alone";

    // The first request is still unanswered, yet an account change asks again, which makes two.
    Q_EMIT events.accountChanged();
    EXPECT_EQ(account.pending.size(), 2u);
}

TEST_F(SyncMonitorTest, AccountCheckSetsTheStatus)
{
    struct Row {
        const char* name;
        std::vector<CloudSyncEvent> eventsBefore;
        CloudAccountStatusProviding::Result answer;
        SyncStatus status;
    };
    // With `available` the last event decides: none gives upToDate, a running one syncing, a
    // failed one error. The other answers set the status themselves, and the last row shows a
    // failed request overriding a running event.
    const Row rows[] = {
        {"available, nothing seen yet", {}, CloudAccountStatus::available, SyncStatus::upToDate},
        {"available, event running", {inFlight()}, CloudAccountStatus::available, SyncStatus::syncing},
        {"available, last event failed", {finished(CloudSyncEventType::exporting, false)},
            CloudAccountStatus::available, SyncStatus::error},
        {"available, failure then success",
            {finished(CloudSyncEventType::exporting, false), finished(CloudSyncEventType::exporting, true)},
            CloudAccountStatus::available, SyncStatus::upToDate},
        {"no account", {}, CloudAccountStatus::noAccount, SyncStatus::noAccount},
        {"could not determine", {}, CloudAccountStatus::couldNotDetermine, SyncStatus::error},
        {"restricted", {}, CloudAccountStatus::restricted, SyncStatus::error},
        {"temporarily unavailable", {}, CloudAccountStatus::temporarilyUnavailable, SyncStatus::error},
        {"unlisted value", {}, static_cast<CloudAccountStatus>(9), SyncStatus::error},
        {"request failed while syncing", {inFlight()}, std::unexpected(CloudAccountError{QStringLiteral("offline")}),
            SyncStatus::error},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh fakes for each row keep one row's events and requests from reaching the next. The
        // history can be shared because no row posts an import.
        FakeAccount rowAccount;
        CloudSyncEvents rowEvents;
        SyncMonitor sync(true, history, rowAccount, rowEvents);
        sync.start();
        for (const CloudSyncEvent& event : row.eventsBefore) {
            Q_EMIT rowEvents.eventChanged(event);
        }
        rowAccount.answer(row.answer);
        EXPECT_EQ(sync.status(), row.status);
    }
}

TEST_F(SyncMonitorTest, EventRunningWithoutAccountKeepsNoAccount)
{
    monitor().start();
    account.answer(CloudAccountStatus::noAccount);
    post(inFlight());
    EXPECT_EQ(monitor().status(), SyncStatus::noAccount);

    // The first request was used up by the noAccount answer, so the change has to queue a new one
    // for the next line to answer.
    Q_EMIT events.accountChanged();
    account.answer(CloudAccountStatus::available);
    EXPECT_EQ(monitor().status(), SyncStatus::syncing) << "the running event was remembered";
}

TEST_F(SyncMonitorTest, FinishedEventsSetTheStatus)
{
    SyncMonitor& sync = startedMonitor();
    // Created after the start, so the move to upToDate is not counted and the running event below
    // is the first change.
    QSignalSpy changes(&sync, &SyncMonitor::statusChanged);

    post(inFlight());
    EXPECT_EQ(sync.status(), SyncStatus::syncing);
    post(finished(CloudSyncEventType::exporting, false, CloudSyncEvent::notAuthenticatedCode));
    EXPECT_EQ(sync.status(), SyncStatus::noAccount);
    post(finished(CloudSyncEventType::exporting, false, 3));
    EXPECT_EQ(sync.status(), SyncStatus::error);
    // Still error, so no signal: five events make four changes.
    post(finished(CloudSyncEventType::exporting, false, std::nullopt));
    EXPECT_EQ(sync.status(), SyncStatus::error);
    // A successful setup clears the error an export left, so the types need not match.
    post(finished(CloudSyncEventType::setup, true));
    EXPECT_EQ(sync.status(), SyncStatus::upToDate);
    EXPECT_EQ(changes.count(), 4) << "syncing, noAccount, error, upToDate";
    EXPECT_EQ(history.prunes, 0);
}

TEST_F(SyncMonitorTest, OnlyASuccessfulImportTidiesTheHistory)
{
    startedMonitor();
    post(finished(CloudSyncEventType::exporting, true));
    // A failed import must leave the history alone just as an export does.
    post(finished(CloudSyncEventType::importing, false));
    EXPECT_EQ(history.prunes, 0);
    EXPECT_EQ(history.revision(), 41);

    post(finished(CloudSyncEventType::importing, true));
    EXPECT_EQ(history.prunes, 1);
    EXPECT_EQ(history.revision(), 42);
    EXPECT_EQ(monitor().status(), SyncStatus::upToDate);
}

TEST_F(SyncMonitorTest, UnreadableEventChangesNothing)
{
    SyncMonitor& sync = startedMonitor();
    post(finished(CloudSyncEventType::exporting, false));
    QSignalSpy changes(&sync, &SyncMonitor::statusChanged);

    post(std::nullopt);
    EXPECT_EQ(changes.count(), 0);
    // A fresh `available` answer makes the monitor consult its last event again. Had the empty
    // event replaced the failure, the status would turn upToDate here.
    Q_EMIT events.accountChanged();
    account.answer(CloudAccountStatus::available);
    EXPECT_EQ(sync.status(), SyncStatus::error) << "the last event still counts as failed";
}

TEST_F(SyncMonitorTest, AnswerAfterTheMonitorIsGoneIsDropped)
{
    monitor().start();
    // The fake account still holds the completion, so the answer below runs it after its monitor
    // has been destroyed.
    m_monitor.reset();
    account.answer(CloudAccountStatus::available);
    Q_EMIT events.remoteChange();
    EXPECT_EQ(history.prunes, 0);
}

TEST_F(SyncMonitorTest, UnavailableAccountStatusReportsAnError)
{
    UnavailableCloudAccountStatus unavailable;
    SyncMonitor sync(true, history, unavailable, events);
    sync.start();
    // Read straight after start(), with no event loop in between, so the error has to arrive
    // within that call; an unanswered monitor would still show syncing.
    EXPECT_EQ(sync.status(), SyncStatus::error);
}
