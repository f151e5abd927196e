/*
 * Copies the stored sessions into memory and derives the summaries, selection, month page and day
 * detail from that one list. The constructor, deleteAll() and the refreshes set off by the store's
 * revision or the calendar all go through reload(), which replaces the list before anything that
 * reads it. A selected day flows from setSelectedCalendarDay() to loadSelectedDay(), which filters
 * the list with sessionsOverlapping() and goes back to the store only for the recorded samples.
 * The selection getters compute their answers from the list on demand, so they hold no copy that
 * could go stale.
 */
#include "app/screen_models/HistoryViewModel.h"

#include "app/foundation/CalendarSource.h"
#include "app/foundation/Clock.h"
#include "app/model/CalendarGridDay.h"
#include "app/model/DayAxis.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SettingsStore.h"

namespace stelvane {

HistoryViewModel::HistoryViewModel(Sources sources, QObject* parent)
    : ScreenModel(parent)
    , m_history(sources.history)
    , m_settings(sources.settings)
    , m_clock(sources.clock)
    , m_calendars(sources.calendars)
    , m_visibleMonthCalendar(pageCalendar())
    , m_appVersion(std::move(sources.appVersion))
    , m_runInBackground(std::move(sources.runInBackground))
{
    const Date now = m_clock.now();
    // The start of the month, failing that the start of today, failing that the present moment, so
    // the member always holds a date for reload() to work with.
    m_visibleMonthStart = monthStart(now, m_visibleMonthCalendar)
                              .or_else([&] { return m_visibleMonthCalendar.startOfDay(now); })
                              .value_or(now);
    if (m_settings) {
        m_viewMode = m_settings->settings().historyViewMode;
    }
    reload();
    refreshOn(&m_history, &HistoryStore::revisionChanged);
    // The days move with the zone; a day change reloads as well, and the two fold into one.
    refreshOn(&m_calendars, &CalendarSource::calendarChanged);
}

void HistoryViewModel::reload()
{
    Batch batch(*this);
    // This reload reads everything anew, so a refresh still waiting in the queue would only repeat
    // it.
    dropQueuedRefresh();
    const QList<PostureSession> sessions = m_history.allSessions().value_or(QList<PostureSession>{});
    assign(m_sessions, sessions);
    assign(m_dailySummaries, m_history.dailySummaries(sessions));
    m_summariesByDay.clear();
    for (const DailyPostureSummary& summary : m_dailySummaries) {
        // try_emplace keeps the first summary should a day occur twice.
        m_summariesByDay.try_emplace(summary.day, summary);
    }

    QSet<QUuid> listed;
    listed.reserve(m_sessions.size());
    for (const PostureSession& session : m_sessions) {
        listed.insert(session.id);
    }
    // Only a real change counts here, so a reload that finds nothing new stays silent.
    assign(m_selection, QSet<QUuid>(m_selection).intersect(listed));

    // Needs the new summaries, and this order: the month moves to the current calendar, is then
    // held within the bounds, and only then is its page built.
    followCalendar();
    clampVisibleMonth();
    makeCalendarMonth();

    // The lookup needs the exact day start. After a change of zone, the old midnight usually
    // matches no key and the day is deselected: midnight at UTC+1 is 23:00 in UTC, not a UTC day
    // start. Either branch ends in loadSelectedDay().
    if (m_selectedCalendarDay && !m_summariesByDay.contains(*m_selectedCalendarDay)) {
        setSelectedCalendarDay(std::nullopt);
    } else {
        loadSelectedDay();
    }
}

void HistoryViewModel::deleteAll()
{
    Batch batch(*this);
    // Calls a copy, so the callback may replace m_willDeleteAll while it runs.
    if (auto willDeleteAll = m_willDeleteAll) {
        willDeleteAll();
    }
    m_history.deleteAll();
    // Cleared even when the deletion fails and the sessions stay listed.
    m_selection.clear();
    noteChange();
    reload();
}

void HistoryViewModel::setSelection(const QSet<QUuid>& selection)
{
    m_selection = selection;
    noteChange();
}

QList<PostureSession> HistoryViewModel::selectedSessions() const
{
    QList<PostureSession> selected;
    if (m_selection.isEmpty()) {
        return selected;
    }
    for (const PostureSession& session : m_sessions) {
        if (m_selection.contains(session.id)) {
            selected.append(session);
        }
    }
    return selected;
}

std::optional<PostureSession> HistoryViewModel::singleSelectedSession() const
{
    // One identifier is not yet a hit: setSelection() accepts identifiers that are not listed, and
    // those fall through to the empty result below.
    if (m_selection.size() != 1) {
        return std::nullopt;
    }
    const QUuid id = *m_selection.cbegin();
    for (const PostureSession& session : m_sessions) {
        if (matchesSessionID(session, id)) {
            return session;
        }
    }
    return std::nullopt;
}

bool HistoryViewModel::sessionStartsOnDay(const PostureSession& session, Date day, const Calendar& calendar)
{
    // `day` is compared as it stands, so a noon matches nothing; a start whose day cannot be
    // formed belongs to no day.
    const auto start = calendar.startOfDay(session.startDate);
    return start && *start == day;
}

void HistoryViewModel::setViewMode(HistoryViewMode mode)
{
    Batch batch(*this);
    // The assignment comes first, so the mode switches even without a settings store; an equal
    // mode ends here and saves nothing.
    if (!assign(m_viewMode, mode) || !m_settings) {
        return;
    }
    // Edits a copy of the whole settings, which carries the other fields through the save
    // unchanged.
    AppSettings settings = m_settings->settings();
    settings.historyViewMode = mode;
    settings.noteFirstCalibration(m_clock.now());
    m_settings->setSettings(settings);
}

void HistoryViewModel::setSelectedCalendarDay(std::optional<Date> day)
{
    Batch batch(*this);
    // The result is ignored on purpose: an equal day must still rebuild its detail, since its
    // sessions may have changed.
    assign(m_selectedCalendarDay, day);
    loadSelectedDay();
}

std::optional<DailyPostureSummary> HistoryViewModel::selectedDaySummary() const
{
    if (!m_selectedCalendarDay) {
        return std::nullopt;
    }
    const auto found = m_summariesByDay.find(*m_selectedCalendarDay);
    if (found == m_summariesByDay.end()) {
        return std::nullopt;
    }
    return found->second;
}

QList<PostureSession> HistoryViewModel::sessionsOverlapping(Date day) const
{
    const DayAxis axis = DayAxis::containing(day, m_calendars.current());
    QList<PostureSession> overlapping;
    for (const PostureSession& session : m_sessions) {
        // A session from 23:50 to 00:10 counts on both days, while one ending at exactly 00:00
        // does not reach the new day. The last clause admits a session of no length at 00:00,
        // which the end test alone would lose.
        if (session.startDate < axis.end && (session.endDate > axis.start || session.startDate >= axis.start)) {
            overlapping.append(session);
        }
    }
    return overlapping;
}

void HistoryViewModel::setDeletesEverywhere(bool everywhere)
{
    assign(m_deletesEverywhere, everywhere);
}

void HistoryViewModel::loadSelectedDay()
{
    if (!m_selectedCalendarDay) {
        assign(m_selectedDayTimeline, std::nullopt);
        assign(m_selectedDaySeries, std::nullopt);
        return;
    }
    const Date day = *m_selectedCalendarDay;
    const Calendar calendar = m_calendars.current();
    QList<DayTimeline::Session> timeline;
    QList<DaySeries::Session> series;
    for (const PostureSession& session : sessionsOverlapping(day)) {
        timeline.append(DayTimeline::Session{
            .sessionID = session.id,
            .startDate = session.startDate,
            .endDate = session.endDate,
            .score = session.score(),
        });
        // The list holds no series; one that does not decode charts no points.
        const auto stored = m_history.session(session.id);
        // A session without readable samples still gets its entry, so the series and the timeline
        // cover the same sessions.
        series.append(DaySeries::Session{
            .sessionID = session.id,
            .startDate = session.startDate,
            .samples = stored ? stored->samples() : QList<SessionSample>{},
        });
    }
    assign(m_selectedDayTimeline, DayTimeline::make(timeline, day, calendar));
    assign(m_selectedDaySeries, DaySeries::make(series, day, calendar));
}

} // namespace stelvane
