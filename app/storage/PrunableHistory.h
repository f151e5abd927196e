#pragma once

#include <QtGlobal>

namespace stelvane {

// What cloud sync needs of the history: pruning the redundant copies of sessions that arrived
// from several devices, and the change counter that screens reload on.
class PrunableHistory {
public:
    virtual ~PrunableHistory() = default;

    // Deletes every copy of a session that ranks below the best one of its identifier.
    virtual void pruneDuplicates() = 0;
    virtual qint64 revision() const = 0;
    virtual void setRevision(qint64 revision) = 0;
};

} // namespace stelvane
