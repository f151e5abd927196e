#pragma once

#include <QDateTime>

#include <compare>

namespace stelvane {

// A point in time as seconds since 2001-01-01T00:00:00Z, the form stored in the session store,
// the settings JSON and the widget snapshot. Sub-millisecond fractions survive as long as the
// value stays a Date; QDateTime keeps milliseconds only.
struct Date {
    double secondsSinceReference = 0.0;

    // Seconds between the Unix epoch and the reference date.
    static constexpr double unixEpochOffset = 978'307'200.0;

    // 0001-01-01T00:00:00Z, earlier than any real event.
    static constexpr Date distantPast() { return Date{-63'114'076'800.0}; }

    static constexpr Date fromUnixSeconds(double unixSeconds) { return Date{unixSeconds - unixEpochOffset}; }
    static Date fromDateTime(const QDateTime& dateTime);

    constexpr double unixSeconds() const { return secondsSinceReference + unixEpochOffset; }
    // UTC; invalid when the value is not finite or outside QDateTime's range.
    QDateTime toDateTime() const;

    constexpr Date addingSeconds(double seconds) const { return Date{secondsSinceReference + seconds}; }
    constexpr double secondsSince(Date earlier) const { return secondsSinceReference - earlier.secondsSinceReference; }

    friend constexpr auto operator<=>(const Date&, const Date&) = default;
};

} // namespace stelvane
