/*
 * Sorts a copy of a session history by calendar day and then by start, and cuts it into one span
 * per day that a binary search can find. The constructor ranks indices first, so each session is
 * copied once, straight into its final place. The spans are taken after m_sessions is complete,
 * because a later reallocation would leave them dangling.
 */
#include "app/model/SessionsByDay.h"

#include <algorithm>

namespace stelvane {

SessionsByDay::SessionsByDay(std::span<const PostureSession> sessions, const Calendar& calendar)
{
    struct Placed {
        qint64 ordinal;
        std::size_t index;
    };
    std::vector<Placed> placed;
    placed.reserve(sessions.size());
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        if (const auto ordinal = calendar.dayOrdinal(sessions[i].startDate)) {
            placed.push_back({*ordinal, i});
        }
    }
    // Every start is finite here, so the order is a strict weak one.
    std::stable_sort(placed.begin(), placed.end(), [&](const Placed& a, const Placed& b) {
        if (a.ordinal != b.ordinal) {
            return a.ordinal < b.ordinal;
        }
        return sessions[a.index].startDate < sessions[b.index].startDate;
    });

    m_sessions.reserve(placed.size());
    for (const Placed& entry : placed) {
        m_sessions.push_back(sessions[entry.index]);
    }
    const std::span<const PostureSession> all(m_sessions);
    std::size_t first = 0;
    // The extra pass at i == placed.size() closes the last day. Ordinals 5, 5, 7 give day 5 with
    // two sessions at i = 2 and day 7 with one at i = 3; with nothing placed the loop never runs.
    for (std::size_t i = 1; i <= placed.size(); ++i) {
        if (i == placed.size() || placed[i].ordinal != placed[first].ordinal) {
            m_days.push_back({placed[first].ordinal, all.subspan(first, i - first)});
            first = i;
        }
    }
}

std::span<const PostureSession> SessionsByDay::sessionsOn(qint64 ordinal) const
{
    const auto found = std::lower_bound(
        m_days.begin(), m_days.end(), ordinal, [](const Day& day, qint64 wanted) { return day.ordinal < wanted; });
    if (found == m_days.end() || found->ordinal != ordinal) {
        return {};
    }
    return found->sessions;
}

} // namespace stelvane
