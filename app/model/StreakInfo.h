#pragma once

#include "app/foundation/Calendar.h"
#include "app/model/DaySet.h"
#include "app/model/PostureSession.h"

#include <optional>
#include <span>

namespace stelvane {

class SessionsByDay;

// A day streak that forgives one missed day between counted days (the grace day, which itself
// does not count). The posture streak counts days with monitored time, the movement streak
// days with at least one break. Every day boundary comes from the calendar passed in.
struct StreakInfo {
    // Days in the run that is still alive; 0 when none.
    qint64 current = 0;
    // The longest run ever, never below current.
    qint64 longest = 0;
    // The alive run bridges a missed day.
    bool usedGraceDay = false;

    struct Run {
        qint64 count = 0;
        bool usedGraceDay = false;

        friend bool operator==(const Run&, const Run&) = default;
    };

    static StreakInfo posture(std::span<const PostureSession> sessions, Date now, const Calendar& calendar);
    static StreakInfo movement(std::span<const PostureSession> sessions, Date now, const Calendar& calendar);
    // The streak of a day set at `now`.
    static StreakInfo over(const DaySet& days, Date now, const Calendar& calendar);

    // The longest chain of days in which only single missing days are bridged; at a second
    // single gap the chain restarts after the first one.
    static qint64 longestRun(const DaySet& days);
    // The run alive at `now`, walked back from today, or from yesterday while today is still
    // running, or from the day before with yesterday as the grace day.
    static Run currentRun(const DaySet& days, Date now, const Calendar& calendar);

    // Follows a chain of counted days given in ascending order of ordinal, bridging single
    // missing days as longestRun does.
    class Chain {
    public:
        // Takes the next counted day, later than the last one, and answers the length of the
        // chain that ends with it.
        qint64 add(qint64 ordinal);
        // The last day taken.
        std::optional<qint64> last() const { return m_last; }

    private:
        std::optional<qint64> m_last;
        qint64 m_run = 0;
        qint64 m_carry = 0;
    };

    static bool countsForPosture(const PostureSession& session) { return session.totalDuration() > 0.0; }
    static bool countsForMovement(const PostureSession& session) { return session.breaksTaken >= 1; }

    friend bool operator==(const StreakInfo&, const StreakInfo&) = default;
};

} // namespace stelvane
