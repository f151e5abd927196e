#pragma once

#include "app/foundation/RawEnum.h"
#include "app/model/PostureSession.h"

#include <optional>
#include <span>

namespace stelvane {

// The three goals of a day, in display order.
enum class DailyGoal { checkIn, upright, reset };

template <>
struct EnumCases<DailyGoal> {
    static constexpr std::array values{
        std::pair{DailyGoal::checkIn, u"checkIn"},
        std::pair{DailyGoal::upright, u"upright"},
        std::pair{DailyGoal::reset, u"reset"},
    };
};

// Progress of one day towards its goals: Check-in closes with one session of 10 minutes,
// Upright with 70 % of at least 10 monitored minutes judged good, Reset with two breaks.
struct DailyGoals {
    static constexpr double checkInSeconds = 600.0;
    static constexpr double uprightMinimumSeconds = 600.0;
    static constexpr double uprightFractionGoal = 0.7;
    static constexpr qint64 resetGoal = 2;

    // Monitored seconds of the day's longest session.
    double longestSession = 0.0;
    // Good share of the day's monitored time; absent below 10 monitored minutes.
    std::optional<double> uprightFraction;
    // Breaks taken that day; negative counts add nothing.
    qint64 resets = 0;

    // A session long enough to close Check-in on its own (a "10-minute session").
    static bool isCheckInSession(const PostureSession& session) { return session.totalDuration() >= checkInSeconds; }

    // The goals of one day's sessions, in any order.
    static DailyGoals compute(std::span<const PostureSession> sessions);

    bool isClosed(DailyGoal goal) const;
    int closedCount() const;
    // All three closed: a balanced day.
    bool allClosed() const { return closedCount() == static_cast<int>(allCases<DailyGoal>().size()); }

    friend bool operator==(const DailyGoals&, const DailyGoals&) = default;
};

} // namespace stelvane
