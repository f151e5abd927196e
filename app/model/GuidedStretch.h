#pragma once

#include "app/foundation/Date.h"
#include "app/model/Stretch.h"

namespace stelvane {

// A stretch in progress, started at the beginning of a break.
struct GuidedStretch {
    Stretch stretch;
    Date startedAt;

    // The catalogue entry for a running break index; wraps in both directions.
    static const Stretch& stretchAt(qint64 index);

    // Whole seconds left, never negative. A start in the future leaves the full duration; a
    // duration below one second counts as one.
    qint64 remainingSeconds(Date now) const;

    friend bool operator==(const GuidedStretch&, const GuidedStretch&) = default;
};

} // namespace stelvane
