/*
 * Compares one week of posture history with the week before it and words the result. refresh reads
 * both weekly summaries, the breaks taken in them and the movement streak from the history store
 * into members, and the text methods work from those members without reading the store again. It
 * runs at construction, when the store's revision or the calendar changes, and on moves between
 * weeks. The shown week is kept as a number of weeks back from the clock, so that number or the
 * calendar has to be set before refresh is called.
 */
#include "app/screen_models/InsightsViewModel.h"

#include "app/foundation/CalendarSource.h"
#include "app/foundation/Clock.h"
#include "app/foundation/LocaleIntervalFormat.h"
#include "app/foundation/Rounding.h"
#include "app/storage/HistoryStore.h"

#include <cmath>

namespace stelvane {

namespace {

// The breaks of the sessions that started in the week from `weekStart`; 0 when the week's
// end cannot be formed.
qint64 breaksInWeek(const QList<PostureSession>& sessions, Date weekStart, const Calendar& calendar)
{
    // The week is half open: a session that starts exactly at weekEnd belongs to the next week, so
    // adjacent weeks do not both count it.
    const std::optional<Date> weekEnd = calendar.addingDays(weekStart, 7);
    if (!weekEnd) {
        return 0;
    }
    qint64 breaks = 0;
    for (const PostureSession& session : sessions) {
        if (session.startDate >= weekStart && session.startDate < *weekEnd) {
            // A session counts by its start alone. One that runs past the end of the week brings
            // its breaks to the week it began in.
            breaks += session.breaksTaken;
        }
    }
    return breaks;
}

QString count(qint64 value)
{
    return QString::number(value);
}

// "1 day", "4 days".
QString days(qint64 value)
{
    return value == 1 ? QStringLiteral("1 day") : count(value) + QStringLiteral(" days");
}

} // namespace

InsightsViewModel::InsightsViewModel(Sources sources, QObject* parent)
    : ScreenModel(parent)
    , m_history(sources.history)
    , m_clock(sources.clock)
    , m_calendar(sources.calendars.current())
{
    // Both summaries hold the current week only until the refresh below, which reads them anew and
    // puts the real prior week in place.
    m_summary = m_history.weeklySummary(m_clock.now(), m_calendar);
    m_priorSummary = m_summary;
    refresh();
    refreshOn(&m_history, &HistoryStore::revisionChanged);
    connect(&sources.calendars, &CalendarSource::calendarChanged, this, &InsightsViewModel::setCalendar);
}

// The calendar is stored first because refresh derives the week starts and the streak from it.
void InsightsViewModel::setCalendar(const Calendar& calendar)
{
    m_calendar = calendar;
    refresh();
}

// Reads everything again for the week m_weeksBack points to. The order matters: the break counts
// take their week starts from the two summaries, so both have to be assigned first.
void InsightsViewModel::refresh()
{
    Batch batch(*this);
    dropQueuedRefresh();
    const Date shown = shownWeekDate();
    assign(m_summary, m_history.weeklySummary(shown, m_calendar));
    // Any date within a week selects its summary, so seven days earlier selects the prior one. If
    // that date cannot be formed, the shown week stands in for both.
    const Date before = m_calendar.addingDays(shown, -7).value_or(shown);
    assign(m_priorSummary, m_history.weeklySummary(before, m_calendar));

    // One record per session, without the series; a store that cannot be read has none.
    const QList<PostureSession> sessions = m_history.allSessions().value_or(QList<PostureSession>{});
    assign(m_breaksThisWeek, breaksInWeek(sessions, m_summary.weekStart, m_calendar));
    assign(m_breaksPriorWeek, breaksInWeek(sessions, m_priorSummary.weekStart, m_calendar));
    // The streak is taken at the clock's time, not at the shown week, so paging back does not
    // change it.
    assign(m_movementStreak, StreakInfo::movement(sessions, m_clock.now(), m_calendar));
}

// Stores the number without a range check or a refresh; both are left to the callers.
void InsightsViewModel::setWeeksBack(int weeksBack)
{
    assign(m_weeksBack, weeksBack);
}

void InsightsViewModel::showNextWeek()
{
    // 0 is the current week, and this check keeps the number from going below it. showPreviousWeek
    // has no such limit.
    if (m_weeksBack < 1) {
        return;
    }
    Batch batch(*this);
    setWeeksBack(m_weeksBack - 1);
    refresh();
}

void InsightsViewModel::showPreviousWeek()
{
    Batch batch(*this);
    setWeeksBack(m_weeksBack + 1);
    refresh();
}

// With 3 weeks back, the date lies 21 days before now. The number is widened before the
// multiplication so that the product cannot overflow an int. A date that cannot be formed falls
// back to now.
Date InsightsViewModel::shownWeekDate() const
{
    const Date now = m_clock.now();
    return m_calendar.addingDays(now, -7 * qint64{m_weeksBack}).value_or(now);
}

QList<DayBar> InsightsViewModel::dayBars() const
{
    // Letters are given by position, not read from the dates, so perDay has to start on a Monday
    // for them to fit.
    static const QString letters[] = {QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("W"),
        QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("S")};
    const std::optional<QDate> today = m_calendar.day(m_clock.now());
    QList<DayBar> bars;
    bars.reserve(m_summary.perDay.size());
    for (qsizetype i = 0; i < m_summary.perDay.size(); ++i) {
        const DailyPostureSummary& day = m_summary.perDay[i];
        // isToday first checks that today exists; otherwise two empty days would compare equal and
        // mark a bar.
        bars.append(DayBar{.id = day.day,
            .label = letters[i % 7],
            .score = day.score(),
            .hasData = day.totalMonitoredTime > 0.0,
            .isToday = today.has_value() && m_calendar.day(day.day) == today});
    }
    return bars;
}

QString InsightsViewModel::weekRangeLabel() const
{
    const Date start = m_summary.weekStart;
    // Six days on is the week's last day, as the label includes both ends: a week from 3 March
    // ends on 9 March.
    const Date end = m_calendar.addingDays(start, 6).value_or(start);
    // The locale's interval form names the month and the year once where both days share them.
    return LocaleIntervalFormat(m_calendar.locale()).format(start, end, u"MMMd", m_calendar.timeZone());
}

QString InsightsViewModel::weekScoreText() const
{
    return count(m_summary.score()) + QLatin1Char('%');
}

QString InsightsViewModel::weekSessionCountText() const
{
    qint64 sessions = 0;
    for (const DailyPostureSummary& day : m_summary.perDay) {
        sessions += day.sessionCount;
    }
    return count(sessions);
}

// Tells a week without monitoring from one without breaks: the first gives no text, the second "0
// last week". The negated comparison also turns away a total that is not a number.
std::optional<QString> InsightsViewModel::priorWeekText() const
{
    if (!(m_priorSummary.totalMonitoredTime > 0.0)) {
        return std::nullopt;
    }
    return count(m_breaksPriorWeek) + QStringLiteral(" last week");
}

QString InsightsViewModel::breaksText() const
{
    if (m_breaksThisWeek == 0) {
        return QStringLiteral("No breaks recorded this week. The best posture is the next posture \u2014 standing up "
                              "for a moment counts.");
    }
    const QString breaks
        = count(m_breaksThisWeek) + (m_breaksThisWeek == 1 ? QStringLiteral(" break") : QStringLiteral(" breaks"));
    // A streak of 0 or 1 gets the plain sentence, so the wording with "in a row" below starts at 2
    // days.
    if (m_movementStreak.current < 2) {
        return breaks + QStringLiteral(" taken this week. Getting up is doing the work.");
    }
    return breaks + QStringLiteral(" taken, across ") + days(m_movementStreak.current)
        + QStringLiteral(" in a row. Getting up is doing the work.");
}

QString InsightsViewModel::movementStreakText() const
{
    if (m_movementStreak.current == 0) {
        return QStringLiteral("Movement streak, none yet. Starts with your next break.");
    }
    return QStringLiteral("Movement streak, ") + days(m_movementStreak.current)
        + QStringLiteral(" in a row with a break.");
}

// Needs monitored time in both weeks, so an unused week is not praised as one without nudges. When
// nudges rise from zero there is no text.
std::optional<QString> InsightsViewModel::weekComparisonText() const
{
    if (!(m_priorSummary.totalMonitoredTime > 0.0) || !(m_summary.totalMonitoredTime > 0.0)) {
        return std::nullopt;
    }
    const qint64 before = m_priorSummary.warningCount;
    const qint64 now = m_summary.warningCount;
    // Handling zero here also keeps the percentage below from dividing by zero.
    if (before == 0) {
        if (now == 0) {
            return QStringLiteral("A calm week \u2014 no nudges needed. Lovely work.");
        }
        return std::nullopt;
    }
    if (now < before) {
        // The drop is relative to the prior week: from 8 nudges to 6 is 2 / 8, or 25%. The
        // division is done in double, as whole numbers would cut it to 0.
        const double change = std::abs(static_cast<double>(now - before)) / static_cast<double>(before) * 100.0;
        return QStringLiteral("Nudges down ") + count(roundedInteger<qint64>(change).value_or(0))
            + QStringLiteral("% vs last week \u2014 your posture habit is sticking.");
    }
    if (now == before) {
        return QStringLiteral("Steady week \u2014 about the same as last week. Keep showing up.");
    }
    return QStringLiteral("A few more nudges than last week \u2014 every reset still counts.");
}

} // namespace stelvane
