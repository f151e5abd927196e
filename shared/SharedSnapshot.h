#pragma once

#include "app/foundation/Date.h"
#include "app/foundation/Json.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace stelvane {

class Calendar;

// What the app tells its widget: today's score, the streak and the running session, if any.
// The three session fields are present only while a session runs.
struct SharedSnapshot {
    Date date; // when it was built
    qint64 todayScore = 0; // 0 to 100
    qint64 currentStreak = 0; // days
    bool usedGraceDay = false;
    bool isMonitoring = false;
    bool isPaused = false;
    std::optional<Date> sessionStart{};
    std::optional<double> sessionQuality{}; // good share, 0 to 1
    std::optional<double> sessionNeckLoadKg{};

    // Keys are the field names; absent optionals are left out. Fails on a non-finite number.
    json::Result<QJsonObject> toJson() const;
    // date, todayScore, currentStreak and isMonitoring are required; the flags default to
    // false and the session fields to absent. A present value of the wrong type rejects the
    // whole object; other keys are ignored.
    static json::Result<SharedSnapshot> fromJson(const QJsonObject& object);

    // Nothing known: dated in the distant past, no score, no streak, no session.
    static const SharedSnapshot& empty();

    // The snapshot as the day of `target` sees it. On the same day it is unchanged; on another
    // day today's score is 0, and the streak is over once a whole day was missed (two days
    // from the snapshot's day without a grace day used, three with one left). A snapshot
    // dated after `target` keeps its streak. Days are the calendar's days, never 86,400 s.
    SharedSnapshot rolledOver(Date target, const Calendar& calendar) const;

    friend bool operator==(const SharedSnapshot&, const SharedSnapshot&) = default;
};

} // namespace stelvane
