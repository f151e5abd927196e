/*
 * Converts the snapshot to and from JSON and adjusts a stored one to a later day. The writer and
 * the reader spell the same keys separately, so a renamed or added field has to change in both.
 * rolledOver() works on a copy and compares calendar days, not elapsed time.
 */
#include "shared/SharedSnapshot.h"

#include "app/foundation/Calendar.h"

namespace stelvane {
json::Result<QJsonObject> SharedSnapshot::toJson() const
{
    QJsonObject object{
        {QStringLiteral("todayScore"), todayScore},
        {QStringLiteral("currentStreak"), currentStreak},
        {QStringLiteral("usedGraceDay"), usedGraceDay},
        {QStringLiteral("isMonitoring"), isMonitoring},
        {QStringLiteral("isPaused"), isPaused},
    };
    // Dates travel as seconds since the reference date; only finite numbers have a JSON form.
    const std::pair<QStringView, std::optional<double>> numbers[] = {
        {u"date", date.secondsSinceReference},
        {u"sessionStart", sessionStart ? std::optional(sessionStart->secondsSinceReference) : std::nullopt},
        {u"sessionQuality", sessionQuality},
        {u"sessionNeckLoadKg", sessionNeckLoadKg},
    };
    // Absent values are skipped, not written as null, and the first number that cannot be encoded
    // ends the conversion with its key in the message.
    for (const auto& [key, number] : numbers) {
        if (!number) {
            continue;
        }
        auto encoded = json::fromDouble(*number);
        if (!encoded) {
            return std::unexpected(json::Error{QStringLiteral("%1: %2").arg(key, encoded.error().message)});
        }
        object.insert(key, *encoded);
    }
    return object;
}

json::Result<SharedSnapshot> SharedSnapshot::fromJson(const QJsonObject& object)
{
    SharedSnapshot snapshot;
    json::ObjectReader reader(object);
    reader.required(u"date", snapshot.date, json::toDate);
    reader.required(u"todayScore", snapshot.todayScore, json::toInt64);
    reader.required(u"currentStreak", snapshot.currentStreak, json::toInt64);
    reader.optional(u"usedGraceDay", snapshot.usedGraceDay, json::toBool);
    reader.required(u"isMonitoring", snapshot.isMonitoring, json::toBool);
    reader.optional(u"isPaused", snapshot.isPaused, json::toBool);
    reader.optional(u"sessionStart", snapshot.sessionStart, json::toDate);
    reader.optional(u"sessionQuality", snapshot.sessionQuality, json::toDouble);
    reader.optional(u"sessionNeckLoadKg", snapshot.sessionNeckLoadKg, json::toDouble);
    // Checked once after all the reads, so a partly filled snapshot is not returned when one of
    // them failed.
    if (reader.error()) {
        return std::unexpected(*reader.error());
    }
    return snapshot;
}

const SharedSnapshot& SharedSnapshot::empty()
{
    static const SharedSnapshot nothing{.date = Date::distantPast()};
    return nothing;
}

SharedSnapshot SharedSnapshot::rolledOver(Date target, const Calendar& calendar) const
{
    const std::optional<qint64> written = calendar.dayOrdinal(date);
    const std::optional<qint64> shown = calendar.dayOrdinal(target);
    if (written && shown && *written == *shown) {
        return *this;
    }
    // The copy keeps its original date, so rolling it over again still counts from the day it was
    // written.
    SharedSnapshot result = *this;
    result.todayScore = 0;
    // Without both day numbers the gap is unknown: the score is dropped, but the streak is left
    // alone.
    if (!written || !shown) {
        return result;
    }
    // Ordinals are Julian day numbers, far from the ends of qint64.
    const qint64 gap = *shown - *written;
    // For a snapshot written on Monday with the grace day unused, Wednesday (gap 2) keeps the
    // streak and Thursday (gap 3) ends it. With the grace day used, Wednesday already ends it. A
    // negative gap meets neither condition.
    if ((usedGraceDay && gap >= 2) || (!usedGraceDay && gap >= 3)) {
        result.currentStreak = 0;
        // The used grace day belonged to the streak that ended, so it is cleared too.
        result.usedGraceDay = false;
    }
    return result;
}

} // namespace stelvane
