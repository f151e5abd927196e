#pragma once

#include "app/foundation/Date.h"

#include <chrono>

namespace stelvane {

// The two clocks logic may read: the wall clock (dates, which can jump) and a continuous
// clock that never goes backwards (for waits and intervals).
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    virtual std::chrono::nanoseconds continuousNow() const = 0;
};

} // namespace stelvane
