/*
 * Turns the stored sessions into one progress snapshot and the short texts drawn from it. A change
 * in a source queues a refresh, which reads the sessions, computes the snapshot and then sets the
 * streak reminder from that new snapshot, so the order matters. The same computation, run over two
 * session lists, yields the celebrations without touching the stored snapshot. The static text
 * functions work only on the values passed in, so they also serve goals or levels that are not the
 * model's own.
 */
#include "app/screen_models/ProgressViewModel.h"

#include "app/foundation/CalendarSource.h"
#include "app/foundation/Clock.h"
#include "app/foundation/LocaleFormat.h"
#include "app/foundation/Rounding.h"
#include "app/services/NotificationProviding.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <span>

namespace stelvane {

namespace {

// Shared by the three goal texts, so that a closed goal reads the same on each.
QString doneText()
{
    return QStringLiteral("Done");
}

} // namespace

// The snapshot's initialiser already reads the clock and the calendars, so those members must stay
// declared before it: members are initialised in declaration order.
ProgressViewModel::ProgressViewModel(Sources sources, QObject* parent)
    : ScreenModel(parent)
    , m_history(sources.history)
    , m_settings(sources.settings)
    , m_notifications(sources.notifications)
    , m_clock(sources.clock)
    , m_calendars(sources.calendars)
    , m_monitoring(std::move(sources.monitoring))
    , m_snapshot(ProgressSnapshot::compute({}, std::nullopt, m_clock.now(), m_calendars.current()))
{
    refresh();
    followSources();
}

void ProgressViewModel::followSources()
{
    refreshOn(&m_history, &HistoryStore::revisionChanged);
    refreshOn(&m_notifications, &NotificationProviding::authorizationStatusChanged);
    refreshOn(&m_settings, &SettingsStore::settingsChanged);
    // Both functions in Monitoring may be left empty; calling an empty std::function would throw.
    if (m_monitoring.observe) {
        m_monitoring.observe(this, [this] { queueRefresh(); });
    }
}

QList<PostureSession> ProgressViewModel::storedSessions() const
{
    // One record per identifier (the store's duplicate rule), without the series.
    return m_history.allSessions().value_or(QList<PostureSession>{});
}

ProgressSnapshot ProgressViewModel::snapshotOf(std::span<const PostureSession> sessions, Date now) const
{
    return ProgressSnapshot::compute(sessions, m_settings.settings().firstCalibrationDate, now, m_calendars.current());
}

void ProgressViewModel::refresh()
{
    // Opened here as well because refresh() can be called directly, not only through the queue.
    Batch batch(*this);
    dropQueuedRefresh();
    const Date now = m_clock.now();
    // Const: a span over a list shared with the history's last read must not detach it.
    const QList<PostureSession> sessions = storedSessions();
    assign(m_snapshot, snapshotOf(sessions, now));
    // Must follow the assignment above: the reminder is worked out from m_snapshot, not from an
    // argument.
    scheduleStreakReminder(now);
}

void ProgressViewModel::scheduleStreakReminder(Date now)
{
    const AppSettings& settings = m_settings.settings();
    // Without an isMonitoring function the model counts as not monitoring, so a reminder stays
    // possible.
    const bool monitoring = m_monitoring.isMonitoring && m_monitoring.isMonitoring();
    std::optional<Date> date;
    if (settings.notificationsEnabled && settings.streakReminderEnabled && !monitoring) {
        date = m_snapshot.postureStreak.reminderDate(now, m_calendars.current());
    }
    // No date withdraws the pending reminder.
    const qint64 days = std::clamp<qint64>(m_snapshot.postureStreak.info.current, 0, std::numeric_limits<int>::max());
    // The clamp keeps the count within int before the cast: -1 becomes 0, and 3,000,000,000
    // becomes 2,147,483,647.
    m_notifications.scheduleStreakReminder(date, static_cast<int>(days));
}

QList<Celebration> ProgressViewModel::celebrations(const PostureSession& finished) const
{
    QList<PostureSession> sessions = storedSessions();
    const Date now = m_clock.now();
    // Computed before the rotation below, which reorders this same list.
    ProgressSnapshot after = snapshotOf(sessions, now);
    // The history without the finished session: moved to the end, the others keep their order.
    const auto found = std::find_if(sessions.begin(), sessions.end(),
        [&finished](const PostureSession& session) { return session.id == finished.id; });
    auto before = std::span<const PostureSession>(sessions);
    if (found != sessions.end()) {
        // With F finished, A B F C becomes A B C F, and the span then drops its last element. No
        // second list is built. If the session is not stored, the span keeps the whole list and
        // both snapshots see the same sessions.
        std::rotate(found, std::next(found), sessions.end());
        before = before.first(before.size() - 1);
    }
    // Both snapshots use the same now, so passing time cannot show up as something earned.
    return Celebration::changes(snapshotOf(before, now), after);
}

QString ProgressViewModel::xpText() const
{
    return xpText(m_snapshot.level, m_calendars.current().locale());
}

QString ProgressViewModel::badgeEarnedText(const BadgeStatus& status) const
{
    const Calendar& calendar = m_calendars.current();
    if (!status.unlockedAt) {
        return badgeDetail(status.badge, m_clock.now(), calendar);
    }
    return QStringLiteral("Earned ")
        + LocaleFormat(calendar.locale()).date(*status.unlockedAt, u"yMMMd", calendar.timeZone());
}

QString ProgressViewModel::levelTitle(const LevelProgress& level)
{
    // The index counts from zero, so index 2 reads "Level 3".
    return QStringLiteral("Level %1 \u00B7 %2").arg(level.index() + 1).arg(level.name());
}

QString ProgressViewModel::xpText(const LevelProgress& level, const QLocale& locale)
{
    const LocaleFormat format(locale);
    const QString xp = format.integer(level.xp()) + QStringLiteral(" XP \u00B7 ");
    // At the top level, next equals levelCount and has neither threshold nor name, so the check
    // must come before both lookups. Below it, 1250 XP against a next threshold of 1600 leaves
    // 350.
    const qint64 next = level.index() + 1;
    if (next >= LevelProgress::levelCount) {
        return xp + QStringLiteral("top level");
    }
    const qint64 remaining = LevelProgress::thresholds.at(static_cast<std::size_t>(next)) - level.xp();
    return xp + format.integer(remaining) + QStringLiteral(" to ") + LevelProgress::name(next);
}

QString ProgressViewModel::checkInGoalText(const DailyGoals& today)
{
    if (today.isClosed(DailyGoal::checkIn)) {
        return doneText();
    }
    // Cut down to whole minutes rather than rounded: 599 s gives 9, so an open goal does not claim
    // the tenth minute early. A value that has no integer form shows as 0.
    const qint64 minutes = roundedInteger<qint64>(std::trunc(today.longestSession / 60.0)).value_or(0);
    return QString::number(minutes) + QStringLiteral(" of 10 min");
}

QString ProgressViewModel::uprightGoalText(const DailyGoals& today)
{
    // Tested first because the percentage below dereferences the fraction.
    if (!today.uprightFraction) {
        return QStringLiteral("Not started");
    }
    if (today.isClosed(DailyGoal::upright)) {
        return doneText();
    }
    const qint64 percent = roundedInteger<qint64>(*today.uprightFraction * 100.0).value_or(0);
    return QString::number(percent) + QStringLiteral("% of 70%");
}

QString ProgressViewModel::resetsGoalText(const DailyGoals& today)
{
    if (today.isClosed(DailyGoal::reset)) {
        return doneText();
    }
    return QString::number(today.resets) + QStringLiteral(" of 2");
}

QString ProgressViewModel::goalsSummaryText(const DailyGoals& today)
{
    const int closed = today.closedCount();
    if (closed == 0) {
        return QStringLiteral("Close all three for a balanced day.");
    }
    // Reached only with at least one goal closed; one or two closed fall through to the count.
    if (today.allClosed()) {
        return QStringLiteral("Balanced day. All three goals closed.");
    }
    return QString::number(closed) + QStringLiteral(" of 3 closed. Close all three for a balanced day.");
}

// The first matching case wins, so risk outranks a grace day and a grace day outranks the plain
// count. A streak of 4 with both flags set and the action "Monitor" gives "Monitor today to keep
// it going".
QString ProgressViewModel::streakCaption(qint64 current, bool usedGraceDay, bool isAtRisk, const QString& action)
{
    if (isAtRisk) {
        return action + QStringLiteral(" today to keep it going");
    }
    if (usedGraceDay) {
        return QStringLiteral("A rest day kept your streak");
    }
    if (current > 0) {
        return QStringLiteral("Counted today");
    }
    return QStringLiteral("Start one today");
}

} // namespace stelvane
