#pragma once

#include <QString>
#include <QStringList>

namespace stelvane {

struct DailyPostureSummary;

// "2 sessions · 1h 5m · 82%": the count ("session" only for one), the monitored time and the
// day's score.
QString historyDayLine(const DailyPostureSummary& summary);

// The empty history's three numbered hints, the calibrate shortcut as the desktop writes it.
QStringList historyEmptyHints();

} // namespace stelvane
