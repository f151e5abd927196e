#pragma once

#include "app/foundation/Calendar.h"

#include <QString>

#include <array>
#include <optional>

namespace stelvane {

class SessionsByDay;

// A level out of seven and the XP behind it. XP is never stored: it is earned afresh from the
// whole history, so deleting sessions can lower the level. XP comes from 10-minute sessions
// (10 each), breaks (5 each), balanced days (25) and completed ISO weeks whose score beat the
// week before (50).
class LevelProgress {
public:
    static constexpr std::array<qint64, 7> thresholds{0, 100, 300, 600, 1000, 1600, 2500};
    static constexpr qint64 levelCount = thresholds.size();

    // The level of an XP total; a negative total counts as 0.
    explicit LevelProgress(qint64 xp = 0);

    // 0 to 6; users see index + 1.
    qint64 index() const { return m_index; }
    qint64 xp() const { return m_xp; }
    // The level's name, "Seedling" to "Zen".
    QString name() const { return name(m_index); }
    static QString name(qint64 index);
    // Share of the way from this level's threshold to the next; 1 at the top level.
    double progressToNextLevel() const;

    static qint64 earnedXP(const SessionsByDay& sessionsByDay, Date now, const Calendar& calendar);
    // Completed ISO weeks (in the calendar's zone, whatever its first weekday) whose score is
    // strictly above that of the week just before them; the running week never counts.
    static qint64 improvedWeekCount(const SessionsByDay& sessionsByDay, Date now, const Calendar& calendar);
    // The week's postureScore; nothing below 15 monitored minutes or when the share is not a
    // finite number.
    static std::optional<qint64> weekScore(double good, double total);

    friend bool operator==(const LevelProgress&, const LevelProgress&) = default;

private:
    qint64 m_index = 0;
    qint64 m_xp = 0;
};

} // namespace stelvane
