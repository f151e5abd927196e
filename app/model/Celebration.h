#pragma once

#include "app/foundation/Calendar.h"
#include "app/model/Badge.h"
#include "app/model/DailyGoals.h"
#include "app/model/LevelProgress.h"

#include <QList>
#include <QString>

#include <variant>

namespace stelvane {

struct ProgressSnapshot;

// One piece of good news a finished session brought: a badge unlocked, a new level (carrying
// the level reached), a daily goal closed, or a balanced day (all three goals closed).
struct Celebration {
    struct BalancedDay {
        friend bool operator==(BalancedDay, BalancedDay) = default;
    };
    using Value = std::variant<Badge, LevelProgress, DailyGoal, BalancedDay>;

    Value value;

    // What changed from `before` to `after`: the level first, then new badges in badge order,
    // then either the balanced day or the goals that closed, in goal order.
    static QList<Celebration> changes(const ProgressSnapshot& before, const ProgressSnapshot& after);

    // Stable across computations ("badge.comeback", "level.3", "goal.upright", "balanced"), so
    // a list shown again keeps its rows.
    QString id() const;
    QString title() const;
    // A badge's subtitle is its detail, which may name hours on today's clock.
    QString subtitle(Date now, const Calendar& calendar) const;
    QString symbolName() const;

    friend bool operator==(const Celebration&, const Celebration&) = default;
};

} // namespace stelvane
