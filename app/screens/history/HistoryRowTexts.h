#pragma once

#include "app/services/HeadMotionOrigin.h"
#include <QString>
#include <QStringList>

namespace stelvane {

class HistoryViewModel;
struct DailyPostureSummary;
struct PostureSession;

// What one session row shows: the ring's score, the start time over the duration, the nudges
// over the added neck load.
struct HistorySessionRowTexts {
    int score = 0;
    QString time;
    QString duration;
    QString nudges;
    QString addedLoad;

    friend bool operator==(const HistorySessionRowTexts&, const HistorySessionRowTexts&) = default;
};

HistorySessionRowTexts historySessionRowTexts(const PostureSession& session, const HistoryViewModel& history);

// "2 sessions · 1h 5m · 82%": the count ("session" only for one), the monitored time and the
// day's score.
QString historyDayLine(const DailyPostureSummary& summary);

// The empty history's three numbered hints, the calibrate shortcut as the desktop writes it;
// the first says how head motion reaches the app from `origin`.
QStringList historyEmptyHints(const HeadMotionOrigin& origin = {});

} // namespace stelvane
