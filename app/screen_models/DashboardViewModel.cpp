/*
 * Turns the stored sessions and the running session into the values and texts of a dashboard.
 * History results are cached when refreshHistory() runs, while scores, reasons and load texts are
 * computed anew on each call from those caches or from the session. updateShown() gathers the live
 * ones into one struct so that two states can be compared. Missing values become an empty optional
 * or the unknown text, never a made-up number.
 */
#include "app/screen_models/DashboardViewModel.h"

#include "app/engine/SessionStatusProviding.h"
#include "app/model/DurationFormat.h"
#include "app/storage/HistoryStore.h"
#include "shared/PostureFormat.h"

#include <algorithm>
#include <cmath>

namespace stelvane {

DashboardViewModel::DashboardViewModel(Sources sources, bool screenshots, QObject* parent)
    : SessionStatusModel(sources, parent)
    , m_screenshots(screenshots)
{
    // Called from this constructor's body because virtual calls made while the base is being built
    // would not reach the overrides below.
    follow();
}

void DashboardViewModel::refreshHistory(const QList<PostureSession>& sessions, Date now, const Calendar& calendar)
{
    // QList::first() must not be asked for more than the list holds: 3 sessions give 3, 8 give 5.
    assign(m_recentSessions, sessions.first(std::min(sessions.size(), recentSessionCount)));
    assign(m_thisWeekSummary, history().weeklySummary(now, calendar));
    // A day the calendar cannot form falls back to today, so last week then equals this one.
    const Date lastWeekDay = calendar.addingDays(now, -7).value_or(now);
    assign(m_lastWeekSummary, history().weeklySummary(lastWeekDay, calendar));
}

void DashboardViewModel::updateShown()
{
    // The getters do not read m_shown; it only serves the comparison, so a new live value has to
    // be added here too.
    assign(m_shown,
        Shown{.canStartSession = canStartSession(),
            .startBlockedReason = startBlockedReason(),
            .todayScore = todayScore(),
            .currentNeckLoadText = currentNeckLoadText(),
            .peakNeckLoadText = peakNeckLoadText(),
            .addedNeckLoadText = addedNeckLoadText()});
}

std::optional<QString> DashboardViewModel::startBlockedReason() const
{
    // Calibration is tested first, so with both missing the user reads only about calibration.
    if (!isCalibrated()) {
        return QStringLiteral("Calibrate once to start monitoring.");
    }
    if (!session().headphonesConnected()) {
        return session()
            .motionOrigin()
            .missingMotionText(session().motionAvailability())
            .value_or(QStringLiteral("Connect your headset to start a session."));
    }
    return std::nullopt;
}

std::optional<int> DashboardViewModel::weekScore(const WeeklyPostureSummary& summary)
{
    // Written as a negated >= so that a NaN time also gives no score; 899 s gives none, 900 s
    // gives one.
    if (!(summary.totalMonitoredTime >= weekScoreMinimumSeconds)) {
        return std::nullopt;
    }
    return summary.score();
}

std::optional<StatTrend> DashboardViewModel::weekTrend() const
{
    const std::optional<int> thisWeek = thisWeekScore();
    const std::optional<int> lastWeek = lastWeekScore();
    // Whole percents are compared, so a difference lost in forming them counts as no trend.
    if (!thisWeek || !lastWeek || *thisWeek == *lastWeek) {
        return std::nullopt;
    }
    return *thisWeek > *lastWeek ? StatTrend::up : StatTrend::down;
}

QString DashboardViewModel::weekComparisonCaption() const
{
    const std::optional<int> lastWeek = lastWeekScore();
    // With 70 this week and 62 before, the caption names 62%; with 62 in both weeks there is no
    // trend and it stays "This week".
    if (!lastWeek || !weekTrend()) {
        return QStringLiteral("This week");
    }
    return QStringLiteral("vs. %1% last week").arg(*lastWeek);
}

QString DashboardViewModel::liveLoadText(double kg) const
{
    if (!session().isMonitoring()) {
        return PostureFormat::unknownText();
    }
    return PostureFormat::load(kg, localeFormat()).value_or(PostureFormat::unknownText());
}

QString DashboardViewModel::currentNeckLoadText() const
{
    return liveLoadText(session().currentNeckLoadKg());
}

QString DashboardViewModel::peakNeckLoadText() const
{
    return liveLoadText(session().peakNeckLoadKg());
}

QString DashboardViewModel::addedNeckLoadText() const
{
    if (!session().isMonitoring()) {
        return PostureFormat::unknownText();
    }
    // The qualifier is needed: the member of the same name hides the free function. It takes the
    // total load, not the part above neutral.
    return stelvane::addedNeckLoadText(session().currentNeckLoadKg(), localeFormat());
}

QString DashboardViewModel::todayAddedLoadText() const
{
    if (!todaySummary()) {
        return PostureFormat::unknownText();
    }
    return stelvane::addedNeckLoadText(todaySummary()->averageNeckLoadKg, localeFormat());
}

QString DashboardViewModel::sessionTimeText(const PostureSession& session) const
{
    return localeFormat().date(session.startDate, u"EEEjm", calendar().timeZone());
}

std::optional<QString> DashboardViewModel::sessionAddedLoadText(const PostureSession& session) const
{
    const double added = session.averageNeckLoadKg - neutralNeckLoadKg;
    // The negated test also drops NaN and loads below neutral.
    if (!(added > 0.0)) {
        return std::nullopt;
    }
    // Nothing for an infinite load as well.
    return PostureFormat::addedLoad(added, localeFormat());
}

QString DashboardViewModel::sessionAccessibilityLabel(const PostureSession& session) const
{
    const qint64 nudges = session.warningCount;
    const QString nudgeText = nudges == 1 ? QStringLiteral("1 nudge") : QStringLiteral("%1 nudges").arg(nudges);
    // The first arg() fills %1 and %2 together; each later one takes the lowest marker left, so
    // the order of calls must follow the text.
    return QStringLiteral("%1, %2, score %3 percent, %4")
        .arg(sessionTimeText(session), formatDuration(session.totalDuration()))
        .arg(session.score())
        .arg(nudgeText);
}

void DashboardViewModel::startSession()
{
    if (m_screenshots) {
        session().applyScreenshotState();
        return;
    }
    session().startMonitoring();
}

} // namespace stelvane
