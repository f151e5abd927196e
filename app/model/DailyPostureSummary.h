#pragma once

#include "app/foundation/Date.h"
#include "app/model/NeckLoad.h"

#include <QList>

namespace stelvane {

struct PostureSession;

// The sessions that started on one calendar day, added up. Times in seconds, load in kg.
struct DailyPostureSummary {
    Date day; // start of the calendar day; the summary's identity
    qint64 sessionCount = 0;
    double totalMonitoredTime = 0.0;
    double goodPostureTime = 0.0;
    double poorPostureTime = 0.0;
    qint64 warningCount = 0;
    double longestGoodStreak = 0.0; // the longest of any one session, not a sum
    double longestPoorStreak = 0.0;
    double averageNeckLoadKg = neutralNeckLoadKg; // weighted by monitored time

    // The day of `sessions`, in their order; an empty list gives an empty day with the
    // neutral load.
    static DailyPostureSummary make(Date day, const QList<PostureSession>& sessions);

    // The day's postureScore; 0 when the share is not a finite number.
    int score() const;

    friend bool operator==(const DailyPostureSummary&, const DailyPostureSummary&) = default;
};

} // namespace stelvane
