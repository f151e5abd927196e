#pragma once

#include "app/foundation/Calendar.h"
#include "app/model/StreakInfo.h"

#include <optional>

namespace stelvane {

// A streak with whether it is at risk: alive, but today has not counted for it yet.
struct StreakStatus {
    StreakInfo info;
    bool isAtRisk = false;

    // When the streak reminder should fire: 19:00 today while the streak is at risk and that
    // time is still ahead, else 19:00 tomorrow; nothing without a streak, or when today is
    // past 19:00, at risk and already living on its grace day.
    std::optional<Date> reminderDate(Date now, const Calendar& calendar) const;

    friend bool operator==(const StreakStatus&, const StreakStatus&) = default;
};

} // namespace stelvane
