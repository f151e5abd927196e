#pragma once

#include "app/foundation/Date.h"
#include "app/foundation/Json.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace stelvane {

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

    friend bool operator==(const SharedSnapshot&, const SharedSnapshot&) = default;
};

} // namespace stelvane
