#pragma once

#include "app/storage/CloudSyncEvents.h"
#include "app/storage/SyncStatus.h"

#include <QObject>

namespace stelvane {

class CloudAccountStatusProviding;
class PrunableHistory;

// Turns the mirrored store's reports and the cloud account's state into one status, and
// tidies the history after remote changes. An inactive monitor (no mirror) stays `off` and
// ignores everything. Main thread only.
class SyncMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(stelvane::SyncStatus status READ status NOTIFY statusChanged)

public:
    struct ParsedEvent {
        enum class Kind { ignore, inFlight, finished };
        Kind kind = Kind::ignore;
        bool succeeded = false;
        bool notAuthenticated = false;
        bool isImport = false;
    };

    SyncMonitor(bool isActive, PrunableHistory& history, CloudAccountStatusProviding& account, CloudSyncEvents& events,
        QObject* parent = nullptr);

    SyncStatus status() const { return m_status; }
    bool isActive() const { return m_isActive; }

    // Subscribes to the store's reports and checks the account; once, and only when active.
    void start();
    void refreshAccountStatus();

    static ParsedEvent parseEvent(const std::optional<CloudSyncEvent>& event);

Q_SIGNALS:
    void statusChanged();

private:
    void handleRemoteChange();
    void apply(const ParsedEvent& event);
    void pruneAndMoveRevision();
    void setStatus(SyncStatus status);

    SyncStatus m_status = SyncStatus::off;
    bool m_isActive = false;
    PrunableHistory& m_history;
    CloudAccountStatusProviding& m_account;
    CloudSyncEvents& m_events;
    bool m_started = false;
    bool m_isEventInFlight = false;
    bool m_lastEventFailed = false;
};

} // namespace stelvane
