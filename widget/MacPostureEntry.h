#pragma once

#include "app/foundation/Date.h"
#include "shared/SharedSnapshot.h"

#include <vector>

namespace stelvane {

// One entry of the widget's timeline: from `date` on, the widget shows `snapshot`, already
// rolled over to that date.
struct MacPostureEntry {
    Date date;
    SharedSnapshot snapshot;

    friend bool operator==(const MacPostureEntry&, const MacPostureEntry&) = default;
};

// The entries in the order they are shown, and when to ask for a new timeline.
struct MacPostureTimeline {
    std::vector<MacPostureEntry> entries;
    Date reloadAfter;

    friend bool operator==(const MacPostureTimeline&, const MacPostureTimeline&) = default;
};

} // namespace stelvane
