#pragma once

#include "app/foundation/Calendar.h"
#include "app/model/WeeklyChallenge.h"

namespace stelvane {

class SessionsByDay;

// This week's challenge and how far the week has got: balanced days, breaks taken, days with
// Check-in closed or days with Upright closed.
struct ChallengeProgress {
    WeeklyChallenge challenge = WeeklyChallenge::balancedDays;
    qint64 count = 0;

    // Counts the days of the ISO week holding `now`, Monday to Sunday.
    static ChallengeProgress compute(const SessionsByDay& sessionsByDay, Date now, const Calendar& calendar);

    friend bool operator==(const ChallengeProgress&, const ChallengeProgress&) = default;
};

} // namespace stelvane
