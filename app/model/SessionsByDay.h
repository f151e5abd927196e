#pragma once

#include "app/foundation/Calendar.h"
#include "app/model/DaySet.h"
#include "app/model/PostureSession.h"

#include <span>
#include <vector>

namespace stelvane {

// A session history grouped by the calendar day on which each session started; a session
// belongs wholly to that day even when it runs past midnight. A session whose start has no
// calendar day (not finite, or beyond the dates the calendar can represent) belongs to no
// day and counts for nothing. Holds its own copy of the sessions, so it can be moved but not
// copied (the days point into that copy).
class SessionsByDay {
public:
    struct Day {
        qint64 ordinal = 0;
        // That day's sessions, ascending by start.
        std::span<const PostureSession> sessions;
    };

    SessionsByDay() = default;
    SessionsByDay(std::span<const PostureSession> sessions, const Calendar& calendar);
    SessionsByDay(SessionsByDay&&) = default;
    SessionsByDay& operator=(SessionsByDay&&) = default;
    SessionsByDay(const SessionsByDay&) = delete;
    SessionsByDay& operator=(const SessionsByDay&) = delete;

    // Ascending by ordinal, only days with at least one session.
    const std::vector<Day>& days() const { return m_days; }
    // The sessions of one day; empty when it has none.
    std::span<const PostureSession> sessionsOn(qint64 ordinal) const;
    // The days on which at least one session satisfies `counts`.
    template <class Predicate>
    DaySet daysWhere(Predicate counts) const
    {
        std::vector<qint64> ordinals;
        for (const Day& day : m_days) {
            if (std::any_of(day.sessions.begin(), day.sessions.end(), counts)) {
                ordinals.push_back(day.ordinal);
            }
        }
        return DaySet(std::move(ordinals));
    }
    // The same days straight from a history, without grouping (or copying) it.
    template <class Predicate>
    static DaySet daysWhere(std::span<const PostureSession> sessions, const Calendar& calendar, Predicate counts)
    {
        std::vector<qint64> ordinals;
        ordinals.reserve(sessions.size());
        for (const PostureSession& session : sessions) {
            if (!counts(session)) {
                continue;
            }
            if (const auto ordinal = calendar.dayOrdinal(session.startDate)) {
                ordinals.push_back(*ordinal);
            }
        }
        return DaySet(std::move(ordinals));
    }

private:
    std::vector<PostureSession> m_sessions;
    std::vector<Day> m_days;
};

} // namespace stelvane
