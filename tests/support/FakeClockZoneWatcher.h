#pragma once

#include "app/foundation/ClockZoneWatcher.h"

namespace stelvane::test {

// A watcher that notices everything and reports only what the test emits.
class FakeClockZoneWatcher final : public ClockZoneWatching {
public:
    bool watchesClock() const override { return true; }
    bool watchesZone() const override { return true; }
};

} // namespace stelvane::test
