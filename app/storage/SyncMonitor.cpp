/*
 * Folds two sources, sync events and account checks, into one status, and prunes the history after
 * remote changes and successful imports. Events pass through parseEvent() and apply(), which also
 * record whether work is in flight and whether the last finished event failed. An account check
 * reads those two flags when its answer arrives, so the status can be worked out again after an
 * account returns.
 */
#include "app/storage/SyncMonitor.h"

#include "app/foundation/Observable.h"
#include "app/storage/CloudAccountStatusProviding.h"
#include "app/storage/PrunableHistory.h"

#include <QPointer>

namespace stelvane {

SyncMonitor::SyncMonitor(bool isActive, PrunableHistory& history, CloudAccountStatusProviding& account,
    CloudSyncEvents& events, QObject* parent)
    : QObject(parent)
    , m_status(isActive ? SyncStatus::syncing : SyncStatus::off)
    , m_isActive(isActive)
    , m_history(history)
    , m_account(account)
    , m_events(events)
{
}

void SyncMonitor::start()
{
    if (!m_isActive || m_started) {
        return;
    }
    // Set before connecting, as a second round of connections would prune and count each remote
    // change twice.
    m_started = true;
    connect(&m_events, &CloudSyncEvents::remoteChange, this, &SyncMonitor::handleRemoteChange);
    connect(&m_events, &CloudSyncEvents::accountChanged, this, &SyncMonitor::refreshAccountStatus);
    connect(&m_events, &CloudSyncEvents::eventChanged, this, [this](const std::optional<CloudSyncEvent>& event) {
        const ParsedEvent parsed = parseEvent(event);
        if (parsed.kind != ParsedEvent::Kind::ignore) {
            apply(parsed);
        }
    });
    refreshAccountStatus();
}

void SyncMonitor::refreshAccountStatus()
{
    if (!m_isActive) {
        return;
    }
    // The guarded pointer drops an answer that arrives after the monitor is destroyed.
    m_account.accountStatus([self = QPointer(this)](CloudAccountStatusProviding::Result result) {
        if (!self) {
            return;
        }
        if (!result) {
            self->setStatus(SyncStatus::error);
        } else if (*result == CloudAccountStatus::noAccount) {
            self->setStatus(SyncStatus::noAccount);
        } else if (*result == CloudAccountStatus::available) {
            // Running work outranks an earlier failure; with neither recorded, as before the first
            // event, an available account reads as upToDate.
            self->setStatus(self->m_isEventInFlight ? SyncStatus::syncing
                    : self->m_lastEventFailed       ? SyncStatus::error
                                                    : SyncStatus::upToDate);
        } else {
            self->setStatus(SyncStatus::error);
        }
    });
}

SyncMonitor::ParsedEvent SyncMonitor::parseEvent(const std::optional<CloudSyncEvent>& event)
{
    if (!event) {
        return {};
    }
    if (!event->endDate) {
        // The remaining fields stay false; apply() does not read them for an event in flight.
        return {ParsedEvent::Kind::inFlight};
    }
    return {ParsedEvent::Kind::finished, event->succeeded,
        event->cloudErrorCode == CloudSyncEvent::notAuthenticatedCode, event->type == CloudSyncEventType::importing};
}

void SyncMonitor::handleRemoteChange()
{
    if (m_isActive) {
        pruneAndMoveRevision();
    }
}

void SyncMonitor::apply(const ParsedEvent& event)
{
    if (!m_isActive) {
        return;
    }
    if (event.kind == ParsedEvent::Kind::inFlight) {
        // Recorded even while the status stays noAccount, so a later answer of available can show
        // syncing.
        m_isEventInFlight = true;
        // Sync work goes on in the background without an account; keep saying so.
        if (m_status != SyncStatus::noAccount) {
            setStatus(SyncStatus::syncing);
        }
        return;
    }
    m_isEventInFlight = false;
    m_lastEventFailed = !event.succeeded;
    if (event.succeeded) {
        setStatus(SyncStatus::upToDate);
        if (event.isImport) {
            pruneAndMoveRevision();
        }
    } else {
        // A failure for lack of sign-in shows noAccount but also sets m_lastEventFailed: if the
        // account check then answers available with nothing in flight, the status becomes error,
        // not upToDate.
        setStatus(event.notAuthenticated ? SyncStatus::noAccount : SyncStatus::error);
    }
}

void SyncMonitor::pruneAndMoveRevision()
{
    // The counter moves whether or not anything was pruned: the import itself changed the
    // history.
    m_history.pruneDuplicates();
    m_history.setRevision(m_history.revision() + 1);
}

void SyncMonitor::setStatus(SyncStatus status)
{
    if (assignIfChanged(m_status, status)) {
        Q_EMIT statusChanged();
    }
}

} // namespace stelvane
