#include "app/foundation/Calendar.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace stelvane {

namespace {

constexpr qint64 msPerDay = 86'400'000;
constexpr qint64 unixEpochJulianDay = 2'440'588;
// About 300,000 years either side of 1970: far inside QDate's range and the precision of a
// double holding milliseconds.
constexpr double msLimit = 1.0e16;

std::optional<qint64> floorMsecs(Date instant)
{
    const double ms = std::floor(instant.unixSeconds() * 1000.0);
    if (!std::isfinite(ms) || std::fabs(ms) > msLimit) {
        return std::nullopt;
    }
    return static_cast<qint64>(ms);
}

int zoneOffsetAt(const QTimeZone& zone, qint64 utcMsecs)
{
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::UTC));
}

// The instants [from, until) of one zone over which its offset stays `offset`.
struct OffsetSpan {
    QByteArray zoneId;
    qint64 from = 0;
    qint64 until = 0;
    int offset = 0;
};

// The span holding `utcMsecs`: from the zone's transition before it (when the offset there is
// already the same) to its next one.
OffsetSpan offsetSpanAt(const QTimeZone& zone, qint64 utcMsecs)
{
    constexpr qint64 always = std::numeric_limits<qint64>::max();
    const int offset = zoneOffsetAt(zone, utcMsecs);
    OffsetSpan span{.zoneId = zone.id(), .from = -always, .until = always, .offset = offset};
    if (!zone.hasTransitions()) {
        return span;
    }
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::UTC);
    if (const auto next = zone.nextTransition(at); next.atUtc.isValid()) {
        span.until = std::max(next.atUtc.toMSecsSinceEpoch(), utcMsecs + 1);
    }
    if (const auto previous = zone.previousTransition(at); previous.atUtc.isValid()) {
        const qint64 start = previous.atUtc.toMSecsSinceEpoch();
        // A transition exactly at `utcMsecs` is not "before" it: the offset from the earlier
        // one may differ, so the span then starts here.
        span.from = start <= utcMsecs && zoneOffsetAt(zone, start) == offset ? start : utcMsecs;
    }
    return span;
}

// A history asks for thousands of offsets in a row, nearly all within a few spans, and one
// lookup by the zone is slow: the span of the latest answer is kept, one per thread.
int offsetAt(const QTimeZone& zone, qint64 utcMsecs)
{
    thread_local std::optional<OffsetSpan> latest;
    if (latest && utcMsecs >= latest->from && utcMsecs < latest->until && latest->zoneId == zone.id()) {
        return latest->offset;
    }
    latest = offsetSpanAt(zone, utcMsecs);
    return latest->offset;
}

Date dateFromMsecs(qint64 utcMsecs)
{
    return Date::fromUnixSeconds(static_cast<double>(utcMsecs) / 1000.0);
}

} // namespace

Calendar::Calendar(QTimeZone timeZone, Qt::DayOfWeek firstWeekday, QLocale locale)
    : m_timeZone(timeZone.isValid() ? std::move(timeZone) : QTimeZone(QByteArrayLiteral("UTC")))
    , m_firstWeekday(firstWeekday)
    , m_locale(std::move(locale))
{
}

Calendar Calendar::withFirstWeekday(Qt::DayOfWeek firstWeekday) const
{
    Calendar copy = *this;
    copy.m_firstWeekday = firstWeekday;
    return copy;
}

std::optional<Calendar::WallClock> Calendar::wallClock(Date instant) const
{
    const auto ms = floorMsecs(instant);
    if (!ms) {
        return std::nullopt;
    }
    const double local = instant.unixSeconds() + offsetAt(m_timeZone, *ms);
    const double dayIndex = std::floor(local / 86'400.0);
    const QDate day = QDate::fromJulianDay(static_cast<qint64>(dayIndex) + unixEpochJulianDay);
    if (!day.isValid()) {
        return std::nullopt;
    }
    const double seconds = std::clamp(local - dayIndex * 86'400.0, 0.0, std::nextafter(86'400.0, 0.0));
    return WallClock{day, seconds};
}

std::optional<QDate> Calendar::day(Date instant) const
{
    const auto clock = wallClock(instant);
    return clock ? std::optional(clock->day) : std::nullopt;
}

std::optional<DateComponents> Calendar::components(Date instant) const
{
    const auto clock = wallClock(instant);
    if (!clock) {
        return std::nullopt;
    }
    const double wholeSeconds = std::floor(clock->secondsIntoDay);
    const int seconds = static_cast<int>(wholeSeconds);
    const double fraction = clock->secondsIntoDay - wholeSeconds;
    DateComponents result;
    result.year = clock->day.year();
    result.month = clock->day.month();
    result.day = clock->day.day();
    result.hour = seconds / 3600;
    result.minute = seconds % 3600 / 60;
    result.second = seconds % 60;
    result.nanosecond = std::min(static_cast<int>(std::round(fraction * 1e9)), 999'999'999);
    result.weekday = static_cast<Qt::DayOfWeek>(clock->day.dayOfWeek());
    return result;
}

std::optional<qint64> Calendar::dayOrdinal(Date instant) const
{
    const auto clock = wallClock(instant);
    return clock ? std::optional(clock->day.toJulianDay()) : std::nullopt;
}

std::optional<Date> Calendar::startOfDay(QDate day) const
{
    // Qt finds the first existing time of the day, so a skipped midnight gives 01:00.
    const QDateTime start = day.startOfDay(m_timeZone);
    if (!start.isValid()) {
        return std::nullopt;
    }
    return Date::fromDateTime(start);
}

std::optional<Date> Calendar::startOfDay(Date instant) const
{
    const auto clock = wallClock(instant);
    return clock ? startOfDay(clock->day) : std::nullopt;
}

std::optional<Date> Calendar::date(QDate day, QTime time) const
{
    const QDateTime naive(day, time, Qt::UTC);
    if (!naive.isValid()) {
        return std::nullopt;
    }
    const qint64 wall = naive.toMSecsSinceEpoch();
    // Any offset that can apply on this day is in force within a day of it.
    const std::array offsets{
        offsetAt(m_timeZone, wall - msPerDay), offsetAt(m_timeZone, wall), offsetAt(m_timeZone, wall + msPerDay)};
    std::optional<qint64> earliest;
    for (const int offset : offsets) {
        const qint64 utc = wall - qint64{offset} * 1000;
        if (offsetAt(m_timeZone, utc) == offset && (!earliest || utc < *earliest)) {
            earliest = utc;
        }
    }
    if (earliest) {
        return dateFromMsecs(*earliest);
    }
    // Skipped by a transition: the gap ends at the transition itself, which lies after the
    // instant the wall time would have with the later (larger) offset.
    const int largest = *std::max_element(offsets.begin(), offsets.end());
    const auto transition
        = m_timeZone.nextTransition(QDateTime::fromMSecsSinceEpoch(wall - qint64{largest} * 1000, Qt::UTC));
    if (!transition.atUtc.isValid()) {
        return std::nullopt;
    }
    return Date::fromDateTime(transition.atUtc);
}

std::optional<Date> Calendar::addingDays(Date instant, qint64 days) const
{
    const auto clock = wallClock(instant);
    if (!clock) {
        return std::nullopt;
    }
    const QDate target = clock->day.addDays(days);
    const double wholeSeconds = std::floor(clock->secondsIntoDay);
    const auto result = date(target, QTime::fromMSecsSinceStartOfDay(static_cast<int>(wholeSeconds) * 1000));
    if (!result) {
        return std::nullopt;
    }
    return result->addingSeconds(clock->secondsIntoDay - wholeSeconds);
}

std::optional<DateInterval> Calendar::weekInterval(Date instant) const
{
    const auto clock = wallClock(instant);
    if (!clock) {
        return std::nullopt;
    }
    const int back = (clock->day.dayOfWeek() - static_cast<int>(m_firstWeekday) + 7) % 7;
    const QDate first = clock->day.addDays(-back);
    const auto start = startOfDay(first);
    const auto end = startOfDay(first.addDays(7));
    if (!start || !end) {
        return std::nullopt;
    }
    return DateInterval{*start, *end};
}

std::optional<IsoWeek> Calendar::isoWeek(Date instant) const
{
    const auto clock = wallClock(instant);
    if (!clock) {
        return std::nullopt;
    }
    IsoWeek result;
    result.week = clock->day.weekNumber(&result.year);
    return result;
}

std::optional<qint64> Calendar::wholeWeeks(Date from, Date to) const
{
    const auto start = wallClock(from);
    const auto end = wallClock(to);
    if (!start || !end) {
        return std::nullopt;
    }
    qint64 weeks = (end->day.toJulianDay() - start->day.toJulianDay()) / 7;
    // The day count overstates the span when the end's time of day comes before the start's.
    const auto reached = addingDays(from, weeks * 7);
    if (!reached) {
        return std::nullopt;
    }
    if (weeks > 0 && *reached > to) {
        --weeks;
    } else if (weeks < 0 && *reached < to) {
        ++weeks;
    }
    return weeks;
}

} // namespace stelvane
