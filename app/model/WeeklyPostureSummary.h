#pragma once

#include "app/foundation/Date.h"
#include "app/model/DailyPostureSummary.h"

#include <QList>

namespace stelvane {

// Seven days from a week's start (Monday at local midnight), with totals over them. Poor
// time, streaks and session counts are read from `perDay`.
struct WeeklyPostureSummary {
    Date weekStart;
    QList<DailyPostureSummary> perDay; // in date order, days without sessions included
    double totalMonitoredTime = 0.0;
    double goodPostureTime = 0.0;
    qint64 warningCount = 0;
    double averageNeckLoadKg = neutralNeckLoadKg; // weighted by each day's monitored time

    // The totals of the given days; the neutral load when nothing was monitored.
    static WeeklyPostureSummary make(Date weekStart, QList<DailyPostureSummary> perDay);

    // The week's postureScore; 0 when the share is not a finite number.
    int score() const;

    friend bool operator==(const WeeklyPostureSummary&, const WeeklyPostureSummary&) = default;
};

} // namespace stelvane
