#pragma once

#include "shared/SharedSnapshotStore.h"
#include "widget/MacPostureEntry.h"

#include <functional>

namespace stelvane {

class Calendar;
class Clock;

// Builds the widget's entries from the snapshot the app shares. Keeps nothing between calls:
// every call opens the store anew and reads it once; a missing suite, nothing stored or a value
// that does not decode reads as SharedSnapshot::empty(). Each call reads the clock itself.
class MacPostureProvider {
public:
    // Seconds: a running session is asked about every 2 minutes while its snapshot is younger
    // than 5 minutes; otherwise every 15 minutes.
    static constexpr double liveReloadInterval = 120.0;
    static constexpr double idleReloadInterval = 900.0;
    static constexpr double liveSnapshotAge = 300.0;

    using StoreOpener = std::function<SharedSnapshotStore()>;

    // The clock must outlive the provider.
    MacPostureProvider(StoreOpener openStore, const Clock& clock);

    // Sample values for a host that has nothing better to show; reads nothing.
    MacPostureEntry placeholder() const;
    // The stored snapshot rolled over to now.
    MacPostureEntry snapshot(const Calendar& calendar) const;
    // Now, then the next midnight where the calendar has one; reload after 120 or 900 s.
    MacPostureTimeline timeline(const Calendar& calendar) const;

private:
    SharedSnapshot loadSnapshot() const;

    StoreOpener m_openStore;
    const Clock& m_clock;
};

} // namespace stelvane
