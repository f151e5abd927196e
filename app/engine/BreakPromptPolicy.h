#pragma once

#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <vector>

namespace stelvane {

// When to prompt for a movement break: once the break interval has passed since the
// reference (the first judged sample of a session or after a resume, or the last prompt), or
// once more than three warnings fell within the last 300 s. Every prompt restarts the
// interval and empties the window, so the warnings behind one prompt never cause the next.
// Times are seconds of the sample clock. A plain value for one session.
class BreakPromptPolicy {
public:
    // Warnings this many seconds old or younger count towards a pile-up.
    static constexpr double warningWindow = 300.0;
    // More warnings than this in the window prompt a break.
    static constexpr std::size_t warningPileUp = 3;
    static constexpr qint64 shortestIntervalMinutes = 15;
    static constexpr qint64 longestIntervalMinutes = 90;

    // The interval for the setting, clamped to 15...90 minutes, in seconds.
    static double intervalSeconds(qint64 breakIntervalMinutes);

    // A posture warning fired at `timestamp`.
    void noteWarning(double timestamp);
    // A judged sample of a running session with break reminders on: true when a break is due
    // now, in which case the interval restarts here and the window empties.
    bool promptDue(double timestamp, qint64 breakIntervalMinutes);
    // The prompt was dismissed: the interval restarts at `reference` (at the next judged sample
    // when absent) and the window empties.
    void restart(std::optional<double> reference);
    // A new session, a resume or a stop.
    void reset() { restart(std::nullopt); }

    std::optional<double> reference() const { return m_reference; }
    // Warnings still in the window as of the last sample or warning.
    std::size_t recentWarnings() const { return m_recentWarnings.size(); }

private:
    void prune(double timestamp);

    std::optional<double> m_reference;
    // In the order they fired.
    std::vector<double> m_recentWarnings;
};

} // namespace stelvane
