/*
 * Builds day-by-day trend points for a range of days and for the equally long period just before
 * it, and derives averages, maxima, changes and labels from them. The setters choose a range,
 * clamp it to the days from the first monitored one to today, and call refresh(), which reads the
 * summaries, clamps again and rebuilds both point lists. Range ends are kept as starts of days in
 * m_calendar, and days are matched by exact equality, so each new end has to pass through that
 * calendar.
 */
#include "app/screen_models/HistoryTrendViewModel.h"

#include "app/foundation/CalendarSource.h"
#include "app/foundation/Clock.h"
#include "app/foundation/LocaleFormat.h"
#include "app/model/CalendarGridDay.h"
#include "app/model/DailyPostureSummary.h"
#include "app/model/NeckLoad.h"
#include "app/storage/HistoryStore.h"

#include <QHash>

#include <algorithm>

namespace stelvane {

namespace {

// `day` clamped into the selectable days: the later of it and the first, then the earlier of
// that and the last.
Date clamped(Date day, const DayRange& range)
{
    return std::min(std::max(day, range.first), range.last);
}

// A day without a summary or monitored time still yields a point, carrying only its day, so that
// it keeps its place in the range. A load below neutral counts as 0 added.
DailyTrendPoint pointOf(Date day, const DailyPostureSummary* summary)
{
    if (summary == nullptr || !(summary->totalMonitoredTime > 0.0)) {
        return DailyTrendPoint{.day = day};
    }
    return DailyTrendPoint{.day = day,
        .score = summary->score(),
        .addedNeckLoadKg = std::max(summary->averageNeckLoadKg - neutralNeckLoadKg, 0.0),
        .monitoredMinutes = summary->totalMonitoredTime / 60.0,
        .hasData = true};
}

// The mean of one field over the points with data.
template <typename Field>
std::optional<double> averageOf(const QList<DailyTrendPoint>& points, Field field)
{
    // Each tracked day weighs the same however long it was monitored, and days without data do not
    // pull the mean down: 80, 60 and an empty day give 70.
    double sum = 0.0;
    qsizetype count = 0;
    for (const DailyTrendPoint& point : points) {
        if (point.hasData) {
            sum += field(point);
            ++count;
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    return sum / static_cast<double>(count);
}

std::optional<double> difference(std::optional<double> now, std::optional<double> before)
{
    if (!now || !before) {
        return std::nullopt;
    }
    return *now - *before;
}

template <typename Field>
double maximumOf(const QList<DailyTrendPoint>& points, Field field)
{
    double maximum = 0.0;
    for (const DailyTrendPoint& point : points) {
        maximum = std::max(maximum, field(point));
    }
    return maximum;
}

} // namespace

HistoryTrendViewModel::HistoryTrendViewModel(Sources sources, QObject* parent)
    : ScreenModel(parent)
    , m_history(sources.history)
    , m_clock(sources.clock)
    , m_calendar(sources.calendars.current())
{
    m_rangeEnd = today();
    // 29 days back plus the end day itself makes 30 days.
    m_rangeStart = movedDays(m_rangeEnd, -29).value_or(m_rangeEnd);
    refresh();
    refreshOn(&m_history, &HistoryStore::revisionChanged);
    connect(&sources.calendars, &CalendarSource::calendarChanged, this, &HistoryTrendViewModel::setCalendar);
}

void HistoryTrendViewModel::setCalendar(const Calendar& calendar)
{
    // The same calendar dates, started at the new zone's midnights.
    Batch batch(*this);
    assign(m_rangeStart, startOfSameDay(m_rangeStart, m_calendar, calendar).value_or(m_rangeStart));
    assign(m_rangeEnd, startOfSameDay(m_rangeEnd, m_calendar, calendar).value_or(m_rangeEnd));
    // Replaced only after both conversions, which need the old calendar to tell which dates the
    // ends stand for. refresh() must come later still, since today() and movedDays() reckon in
    // m_calendar.
    m_calendar = calendar;
    // Whatever moved, the views reckon their days in the new calendar from now on.
    noteChange();
    refresh();
}

Date HistoryTrendViewModel::today() const
{
    const Date now = m_clock.now();
    return m_calendar.startOfDay(now).value_or(now);
}

std::optional<Date> HistoryTrendViewModel::movedDays(Date day, qint64 days) const
{
    // Steps through calendar dates instead of adding 86,400 seconds per day, so a day of 23 or 25
    // hours does not shift the result off the start of a day.
    const std::optional<QDate> date = m_calendar.day(day);
    if (!date) {
        return std::nullopt;
    }
    const QDate moved = date->addDays(days);
    if (!moved.isValid()) {
        return std::nullopt;
    }
    return m_calendar.startOfDay(moved);
}

Date HistoryTrendViewModel::windowStart(Date end) const
{
    // Both ends count: a 7-day window ending on 10 May moves back 6 days to 4 May. A length of
    // zero or less is treated as one day.
    return movedDays(end, -(qint64{std::max(m_windowDays, 1)} - 1)).value_or(end);
}

void HistoryTrendViewModel::refresh()
{
    Batch batch(*this);
    dropQueuedRefresh();

    // A failed read gives no summaries: every day without data, no bounds.
    const QList<DailyPostureSummary> summaries = m_history.dailySummaries();
    // Keys are exact day starts, so a summary is found only if its day equals what movedDays()
    // yields. The pointers refer into `summaries`, which must stay unchanged while the points are
    // built.
    QHash<double, const DailyPostureSummary*> byDay;
    byDay.reserve(summaries.size());
    std::optional<DayRange> bounds;
    for (const DailyPostureSummary& summary : summaries) {
        byDay.insert(summary.day.secondsSinceReference, &summary);
        // Days without monitored time do not widen the bounds, so they cannot make earlier days
        // selectable.
        if (summary.totalMonitoredTime > 0.0) {
            bounds = bounds ? DayRange{std::min(bounds->first, summary.day), std::max(bounds->last, summary.day)}
                            : DayRange{summary.day, summary.day};
        }
    }
    assign(m_dataBounds, bounds);

    // Needs the new m_dataBounds, and must precede rangeDayCount(), which measures the clamped
    // range.
    clampRange();

    const qint64 count = rangeDayCount();
    // Collects `count` days, oldest first, ending `offset` days before the range's end. With a
    // count of 7, offset 0 covers end-6 to end and offset 7 covers end-13 to end-7, so the periods
    // touch without overlapping. A day the calendar cannot form is left out.
    const auto pointsEnding = [&](qint64 offset) {
        QList<DailyTrendPoint> points;
        points.reserve(count);
        for (qint64 k = count - 1; k >= 0; --k) {
            if (const std::optional<Date> day = movedDays(m_rangeEnd, -(offset + k))) {
                points.append(pointOf(*day, byDay.value(day->secondsSinceReference, nullptr)));
            }
        }
        return points;
    };
    assign(m_points, pointsEnding(0));
    assign(m_previousPoints, pointsEnding(count));
    assign(m_historyRevision, m_history.revision());
}

void HistoryTrendViewModel::clampRange()
{
    const DayRange selectable = selectableRange();
    // A custom range has both ends clamped and may shrink. A fixed window keeps its length: only
    // the end is clamped and the start is derived from it, so the start may lie before the first
    // selectable day.
    if (m_isCustomRange) {
        const Date end = clamped(m_rangeEnd, selectable);
        assign(m_rangeStart, std::min(clamped(m_rangeStart, selectable), end));
        assign(m_rangeEnd, end);
        return;
    }
    assign(m_rangeEnd, clamped(m_rangeEnd, selectable));
    assign(m_rangeStart, windowStart(m_rangeEnd));
}

void HistoryTrendViewModel::setWindowDays(int windowDays)
{
    if (windowDays == m_windowDays) {
        return;
    }
    Batch batch(*this);
    // Length and flag are set before applyWindow(), because windowStart() reads the one and
    // clampRange() the other.
    assign(m_windowDays, windowDays);
    assign(m_isCustomRange, false);
    applyWindow(m_rangeEnd);
}

void HistoryTrendViewModel::setIsCustomRange(bool isCustomRange)
{
    // Changes the flag alone; dates and points stay. Once it is off, the next refresh() derives
    // the start from the window length again.
    assign(m_isCustomRange, isCustomRange);
}

void HistoryTrendViewModel::applyWindow(Date day)
{
    Batch batch(*this);
    const Date end = clamped(m_calendar.startOfDay(day).value_or(day), selectableRange());
    assign(m_rangeEnd, end);
    assign(m_rangeStart, windowStart(end));
    refresh();
}

void HistoryTrendViewModel::shiftRange(qint64 days)
{
    const DayRange selectable = selectableRange();
    std::optional<Date> start = movedDays(m_rangeStart, days);
    std::optional<Date> end = movedDays(m_rangeEnd, days);
    if (!start || !end) {
        return;
    }
    // Moves both ends by the same number of days, which keeps the range's length while it is
    // pushed back inside the bounds.
    const auto moveBoth = [&](qint64 by) {
        start = movedDays(*start, by).value_or(*start);
        end = movedDays(*end, by).value_or(*end);
    };
    const auto daysBetween = [&](Date from, Date to) -> qint64 {
        const auto a = m_calendar.day(from);
        const auto b = m_calendar.day(to);
        return a && b ? a->daysTo(*b) : 0;
    };
    // With 1 May as the first selectable day, shifting 3–9 May back by 7 gives 26 April–2 May; the
    // start is 5 days short, so both ends move on 5 days to 1–7 May.
    if (*start < selectable.first) {
        moveBoth(daysBetween(*start, selectable.first));
    }
    // After the lower bound: a range longer than the selectable days ends today.
    if (*end > selectable.last) {
        moveBoth(daysBetween(*end, selectable.last));
    }
    // A range already at the bound ends up where it was, and the history is not read again.
    if (*start == m_rangeStart && *end == m_rangeEnd) {
        return;
    }
    Batch batch(*this);
    assign(m_rangeStart, *start);
    assign(m_rangeEnd, *end);
    refresh();
}

void HistoryTrendViewModel::setCustomRange(Date from, Date to)
{
    // The dates may come in either order. A range wholly outside the selectable days collapses to
    // the nearest selectable day.
    const Date a = m_calendar.startOfDay(std::min(from, to)).value_or(std::min(from, to));
    const Date b = m_calendar.startOfDay(std::max(from, to)).value_or(std::max(from, to));
    const DayRange selectable = selectableRange();
    const Date lo = clamped(a, selectable);
    const Date hi = clamped(b, selectable);
    Batch batch(*this);
    assign(m_isCustomRange, true);
    assign(m_rangeStart, std::min(lo, hi));
    assign(m_rangeEnd, std::max(lo, hi));
    refresh();
}

Date HistoryTrendViewModel::earliestSelectableDay() const
{
    return m_dataBounds ? m_dataBounds->first : today();
}

DayRange HistoryTrendViewModel::selectableRange() const
{
    const Date last = today();
    // The min() keeps first from passing last even if the earliest monitored day lies after today
    // by the clock; clamped() relies on that order.
    return DayRange{std::min(earliestSelectableDay(), last), last};
}

qint64 HistoryTrendViewModel::rangeDayCount() const
{
    const auto start = m_calendar.day(m_rangeStart);
    const auto end = m_calendar.day(m_rangeEnd);
    // daysTo() leaves out one end, so 4 to 10 May is 6 and the count 7. The result is at least 1,
    // even for dates the calendar cannot form.
    const qint64 days = start && end ? start->daysTo(*end) : 0;
    return std::max(days + 1, qint64{1});
}

bool HistoryTrendViewModel::hasAnyData() const
{
    // Looks at the points of the shown range only, not at the whole history.
    return trackedDayCount() > 0;
}

qint64 HistoryTrendViewModel::trackedDayCount() const
{
    return std::ranges::count_if(m_points, &DailyTrendPoint::hasData);
}

QString HistoryTrendViewModel::trackedDaysText() const
{
    const qsizetype days = m_points.size();
    return QStringLiteral("%1 of %2 day%3 tracked")
        .arg(trackedDayCount())
        .arg(days)
        .arg(days == 1 ? QString() : QStringLiteral("s"));
}

QString HistoryTrendViewModel::rangeLabel() const
{
    const LocaleFormat format(m_calendar.locale());
    const QTimeZone& zone = m_calendar.timeZone();
    const auto startDay = m_calendar.day(m_rangeStart);
    const auto endDay = m_calendar.day(m_rangeEnd);
    const QString end = format.date(m_rangeEnd, u"yMMMd", zone);
    // startDay is tested first because two empty optionals would compare equal.
    if (startDay && startDay == endDay) {
        return end;
    }
    const bool sameYear = startDay && endDay && startDay->year() == endDay->year();
    return format.date(m_rangeStart, sameYear ? u"MMMd" : u"yMMMd", zone) + QStringLiteral(" \u2013 ") + end;
}

double HistoryTrendViewModel::maxAddedNeckLoadKg() const
{
    return maximumOf(m_points, [](const DailyTrendPoint& point) { return point.addedNeckLoadKg; });
}

double HistoryTrendViewModel::maxMonitoredMinutes() const
{
    return maximumOf(m_points, [](const DailyTrendPoint& point) { return point.monitoredMinutes; });
}

std::optional<double> HistoryTrendViewModel::averageScore(const QList<DailyTrendPoint>& points)
{
    // The cast keeps fractions in the mean: 80 and 81 average to 80.5.
    return averageOf(points, [](const DailyTrendPoint& point) { return static_cast<double>(point.score); });
}

std::optional<double> HistoryTrendViewModel::averageAddedNeckLoad(const QList<DailyTrendPoint>& points)
{
    return averageOf(points, [](const DailyTrendPoint& point) { return point.addedNeckLoadKg; });
}

std::optional<double> HistoryTrendViewModel::averageMonitoredMinutes(const QList<DailyTrendPoint>& points)
{
    return averageOf(points, [](const DailyTrendPoint& point) { return point.monitoredMinutes; });
}

std::optional<double> HistoryTrendViewModel::scoreChange() const
{
    // Positive when the shown range is higher: 75 after 70 gives 5. Without a tracked day in
    // either period there is no change to report.
    return difference(averageScore(m_points), averageScore(m_previousPoints));
}

std::optional<double> HistoryTrendViewModel::addedNeckLoadChange() const
{
    return difference(averageAddedNeckLoad(m_points), averageAddedNeckLoad(m_previousPoints));
}

std::optional<double> HistoryTrendViewModel::monitoredMinutesChange() const
{
    return difference(averageMonitoredMinutes(m_points), averageMonitoredMinutes(m_previousPoints));
}

std::optional<DailyTrendPoint> HistoryTrendViewModel::trackedPoint(Date day) const
{
    for (const DailyTrendPoint& point : m_points) {
        // `day` must be the exact start of a day; a later time on the same date finds nothing.
        if (point.hasData && point.day == day) {
            return point;
        }
    }
    return std::nullopt;
}

} // namespace stelvane
