#pragma once

#include "app/foundation/Calendar.h"
#include "app/model/BadgeStatus.h"
#include "app/model/ChallengeProgress.h"
#include "app/model/DailyGoals.h"
#include "app/model/LevelProgress.h"
#include "app/model/PostureSession.h"
#include "app/model/StreakStatus.h"

#include <optional>
#include <span>

namespace stelvane {

// Everything the progress screens show, computed in one call from the whole history. A plain
// value: nothing is stored or cached, so every refresh recomputes it.
struct ProgressSnapshot {
    StreakStatus postureStreak;
    StreakStatus movementStreak;
    DailyGoals today;
    LevelProgress level;
    BadgeStatus::List badges{};
    ChallengeProgress challenge;

    // `sessions` is the whole history in any order; days are the calendar's, weeks ISO weeks
    // in its zone.
    static ProgressSnapshot compute(std::span<const PostureSession> sessions, std::optional<Date> firstCalibrationDate,
        Date now, const Calendar& calendar);

    int unlockedBadgeCount() const;

    friend bool operator==(const ProgressSnapshot&, const ProgressSnapshot&) = default;
};

} // namespace stelvane
