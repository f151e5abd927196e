#pragma once

#include "app/foundation/Calendar.h"
#include "app/model/Badge.h"
#include "app/model/PostureSession.h"

#include <array>
#include <optional>
#include <span>

namespace stelvane {

// A badge and, when unlocked, the start of the session that earned it (or the first
// calibration). Unlock dates are derived afresh from the history, never stored, so the same
// history always gives the same dates and deleting sessions can lock a badge again.
struct BadgeStatus {
    Badge badge = Badge::firstCalibration;
    std::optional<Date> unlockedAt;

    bool isUnlocked() const { return unlockedAt.has_value(); }

    // One status per badge, in badge order.
    using List = std::array<BadgeStatus, allCases<Badge>().size()>;

    // `sessions` is the whole history in any order. Does not depend on the current time.
    static List evaluate(
        std::span<const PostureSession> sessions, std::optional<Date> firstCalibrationDate, const Calendar& calendar);

    friend bool operator==(const BadgeStatus&, const BadgeStatus&) = default;
};

} // namespace stelvane
