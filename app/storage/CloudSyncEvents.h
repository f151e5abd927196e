#pragma once

#include "app/foundation/Date.h"

#include <QObject>

#include <optional>

namespace stelvane {

enum class CloudSyncEventType { setup = 0, importing = 1, exporting = 2 };

// One report of the mirrored store about its background work.
struct CloudSyncEvent {
    // The provider's error code for an account that is not signed in.
    static constexpr int notAuthenticatedCode = 9;

    CloudSyncEventType type = CloudSyncEventType::setup;
    // Absent while the work is still running.
    std::optional<Date> endDate;
    bool succeeded = false;
    // The provider's error code when the work failed with one of its own errors.
    std::optional<int> cloudErrorCode;
};

// What the mirrored store reports: remote changes merged into the history, account changes,
// and sync events. An event notification whose payload cannot be read carries nothing.
// Systems without the mirror never emit.
class CloudSyncEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void remoteChange();
    void accountChanged();
    void eventChanged(const std::optional<stelvane::CloudSyncEvent>& event);
};

} // namespace stelvane
