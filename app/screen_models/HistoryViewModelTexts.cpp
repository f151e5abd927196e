// The texts of HistoryViewModel: the calendar's header and cells, the day headers and the
// session rows. Numbers are written without grouping; dates in the calendar's locale and zone.

#include "app/foundation/CalendarSource.h"
#include "app/foundation/Clock.h"
#include "app/model/DurationFormat.h"
#include "app/screen_models/HistoryViewModel.h"

#include <QStringList>

namespace stelvane {

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

// The text for one is used whole, while the text for many brings its own leading space. A count of
// 0 takes the second form: "0 sessions".
QString counted(qint64 count, const QString& one, const QString& many)
{
    return count == 1 ? one : QString::number(count) + many;
}

QString sessionsText(qint64 count)
{
    return counted(count, QStringLiteral("1 session"), QStringLiteral(" sessions"));
}

QString nudgesText(qint64 count)
{
    return counted(count, QStringLiteral("1 nudge"), QStringLiteral(" nudges"));
}

// ", 2 sessions, 1h 5m, score 57 percent, 3 nudges" and the like, for spoken labels.
QString spokenFigures(const QStringList& leading, int score, qint64 nudges)
{
    // arg is applied to the literal alone, before the joining, so a percent sign in the leading
    // parts is not taken for a placeholder.
    return leading.join(QStringLiteral(", ")) + QStringLiteral(", score %1 percent, ").arg(score) + nudgesText(nudges);
}

} // namespace

// Builds the format on first use and again when the calendar's locale differs from the cached one.
// The reference points into that cache, so it should be used at once and not kept across a change
// of locale.
const LocaleFormat& HistoryViewModel::localeFormat() const
{
    const QLocale& locale = m_calendars.current().locale();
    if (!m_localeFormat || m_localeFormat->locale() != locale) {
        m_localeFormat.emplace(locale);
    }
    return *m_localeFormat;
}

// Reads the start stored in the built page, not m_visibleMonthStart, so the title changes together
// with the cells when makeCalendarMonth runs.
QString HistoryViewModel::monthTitle() const
{
    return localeFormat().date(m_calendarMonth.start, u"yMMMM", m_calendars.current().timeZone());
}

// Joins two or three parts: for 3 tracked days averaging 82, "3 days tracked", the total time and
// "82% average". The last part is left out when there is no average.
QString HistoryViewModel::monthSummaryText(const HistoryCalendarMonthStats& stats)
{
    if (stats.trackedDayCount < 1) {
        return QStringLiteral("No sessions this month");
    }
    QStringList parts{counted(stats.trackedDayCount, QStringLiteral("1 day tracked"), QStringLiteral(" days tracked")),
        formatDuration(stats.totalMonitoredTime)};
    if (stats.averageScore) {
        parts.append(QStringLiteral("%1% average").arg(*stats.averageScore));
    }
    return parts.join(separator);
}

// A day without a summary shows a dash as its score and has no detail. The day number is empty
// when the calendar cannot split the date into components.
HistoryCalendarCellText HistoryViewModel::cellText(const HistoryCalendarDay& day) const
{
    const auto parts = m_calendars.current().components(day.date);
    HistoryCalendarCellText text{.dayNumber = parts ? QString::number(parts->day) : QString(),
        .score = QStringLiteral("\u2014"),
        .detail = std::nullopt};
    if (day.summary) {
        text.score = QStringLiteral("%1%").arg(day.summary->score());
        text.detail
            = sessionsText(day.summary->sessionCount) + separator + formatDuration(day.summary->totalMonitoredTime);
    }
    return text;
}

// The date comes first in both forms. Without a summary the label ends there with a fixed phrase,
// so no zero score is spoken.
QString HistoryViewModel::dayAccessibilityLabel(const HistoryCalendarDay& day) const
{
    const QString date = localeFormat().date(day.date, u"EEEEdMMMM", m_calendars.current().timeZone());
    if (!day.summary) {
        return date + QStringLiteral(", no sessions recorded");
    }
    const DailyPostureSummary& summary = *day.summary;
    return spokenFigures({date, sessionsText(summary.sessionCount), formatDuration(summary.totalMonitoredTime)},
        summary.score(), summary.warningCount);
}

// Compares calendar days, not elapsed hours: a session begun at 23:50 is titled "Yesterday" at
// 00:10, twenty minutes later. Later days, older days and dates whose ordinal cannot be formed get
// the written date.
QString HistoryViewModel::dayTitle(Date date) const
{
    const Calendar& calendar = m_calendars.current();
    const auto day = calendar.dayOrdinal(date);
    const auto today = calendar.dayOrdinal(m_clock.now());
    if (day && today) {
        if (*day == *today) {
            return QStringLiteral("Today");
        }
        if (*day == *today - 1) {
            return QStringLiteral("Yesterday");
        }
    }
    return localeFormat().date(date, u"EEEMMMd", calendar.timeZone());
}

QString HistoryViewModel::daySummaryText(const DailyPostureSummary& summary)
{
    return QStringList{sessionsText(summary.sessionCount), formatDuration(summary.totalMonitoredTime),
        nudgesText(summary.warningCount)}
        .join(separator);
}

// Hands over the stored average load itself. The neutral load is not subtracted here, unlike in
// csvRow, which does so before it writes its column.
QString HistoryViewModel::dayAddedLoadText(const DailyPostureSummary& summary) const
{
    return addedNeckLoadText(summary.averageNeckLoadKg, localeFormat());
}

QString HistoryViewModel::sessionStartText(const PostureSession& session) const
{
    return localeFormat().date(session.startDate, u"dMMMjm", m_calendars.current().timeZone());
}

// Holds the start time alone; the session's end does not enter the text.
QString HistoryViewModel::sessionTimeRangeText(const PostureSession& session) const
{
    return localeFormat().date(session.startDate, u"jm", m_calendars.current().timeZone());
}

// The day part depends on the clock, so a title kept past midnight would still say "Today" and has
// to be asked for again.
QString HistoryViewModel::sessionTitle(const PostureSession& session) const
{
    return dayTitle(session.startDate) + QStringLiteral(", ") + sessionTimeRangeText(session);
}

QString HistoryViewModel::sessionSummaryText(const PostureSession& session)
{
    // The second percent sign has no digit after it, so arg leaves it as text: a score of 57 gives
    // "57% good posture".
    return formatDuration(session.totalDuration()) + separator
        + QStringLiteral("%1% good posture").arg(session.score());
}

QString HistoryViewModel::sessionAddedLoadText(const PostureSession& session) const
{
    return addedNeckLoadText(session.averageNeckLoadKg, localeFormat());
}

// Names the day and month through sessionStartText, not "Today" or "Yesterday", so this label does
// not change with the clock as sessionTitle does.
QString HistoryViewModel::sessionAccessibilityLabel(const PostureSession& session) const
{
    return spokenFigures(
        {sessionStartText(session), formatDuration(session.totalDuration())}, session.score(), session.warningCount);
}

} // namespace stelvane
