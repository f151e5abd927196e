/*
 * Keeps today's summary and the posture streak from the history, and answers the calibration and
 * score questions from the settings and the live session. History and calendar changes queue a
 * full refresh, while settings and live changes only rebuild what the subclass shows, without
 * reading the history again. The subclass supplies both hooks that a refresh calls.
 */
#include "app/screen_models/SessionStatusModel.h"

#include "app/engine/SessionStatusProviding.h"
#include "app/foundation/CalendarSource.h"
#include "app/foundation/Clock.h"
#include "app/foundation/Rounding.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SettingsStore.h"

namespace stelvane {

// Does not refresh: refresh() calls pure virtual methods, which cannot reach the subclass until
// its own constructor runs.
SessionStatusModel::SessionStatusModel(Sources sources, QObject* parent)
    : ScreenModel(parent)
    , m_session(sources.session)
    , m_settings(sources.settings)
    , m_history(sources.history)
    , m_clock(sources.clock)
    , m_calendars(sources.calendars)
    , m_refreshedCalendar(sources.calendars.current())
{
}

void SessionStatusModel::follow()
{
    refresh();
    refreshOn(&m_history, &HistoryStore::revisionChanged);
    // A zone or locale change moves today and rewrites the dates.
    refreshOn(&m_calendars, &CalendarSource::calendarChanged);
    connect(&m_settings, &SettingsStore::settingsChanged, this, [this] {
        Batch batch(*this);
        updateShown();
    });
    // The live values change with every sample: one changed() per turn of the event loop.
    m_session.observeStatus(this, [this] {
        Batch batch(*this, Emit::nextTurn);
        updateShown();
    });
}

void SessionStatusModel::refresh()
{
    Batch batch(*this);
    dropQueuedRefresh();
    const Date now = m_clock.now();
    const Calendar& calendar = m_calendars.current();
    assign(m_refreshedCalendar, calendar);
    assign(m_todaySummary, m_history.todaySummary());
    // A store that cannot be read counts as an empty history.
    const QList<PostureSession> sessions = m_history.allSessions().value_or(QList<PostureSession>{});
    assign(m_streakInfo, StreakInfo::posture(sessions, now, calendar));
    refreshHistory(sessions, now, calendar);
    assign(m_historyRevision, m_history.revision());
    // Comes last because what is shown may draw on the summary stored above, as the stored score
    // does.
    updateShown();
}

const Calendar& SessionStatusModel::calendar() const
{
    return m_calendars.current();
}

const LocaleFormat& SessionStatusModel::localeFormat() const
{
    const QLocale& locale = calendar().locale();
    // Rebuilding replaces the object in place, so a reference kept from an earlier call then shows
    // the new locale.
    if (!m_localeFormat || m_localeFormat->locale() != locale) {
        m_localeFormat.emplace(locale);
    }
    return *m_localeFormat;
}

bool SessionStatusModel::isCalibrated() const
{
    return m_settings.settings().isCalibrated();
}

bool SessionStatusModel::canStartSession() const
{
    return isCalibrated() && m_session.headphonesConnected();
}

std::optional<int> SessionStatusModel::todayScore() const
{
    if (!m_session.isMonitoring()) {
        return storedTodayScore();
    }
    // A missing ratio gives no score rather than falling back to the stored one; 0.834 gives 83.
    const std::optional<double> ratio = m_session.goodPostureRatio();
    if (!ratio) {
        return std::nullopt;
    }
    return roundedInteger<int>(*ratio * 100.0);
}

std::optional<int> SessionStatusModel::storedTodayScore() const
{
    if (!m_todaySummary) {
        return std::nullopt;
    }
    return m_todaySummary->score();
}

} // namespace stelvane
