#pragma once

#include "app/model/BadgeStatus.h"
#include "app/model/Celebration.h"
#include "app/model/ProgressSnapshot.h"
#include "app/screen_models/ScreenModel.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <span>

namespace stelvane {

class CalendarSource;
class Clock;
class HistoryStore;
class NotificationProviding;
class SettingsStore;

// The long game behind the progress screen, the menu-bar panel's break card and the session
// summary: streaks, today's goals, level and XP, badges and the weekly challenge, recomputed
// from the whole history whenever the history, the settings, the notification permission or
// the monitoring flag changes (a burst of them gives one refresh). Every refresh also places
// or withdraws the evening streak reminder. `changed()` follows the snapshot, compared field
// by field. Now is the clock's; days are the calendar source's current calendar, read at each
// refresh. Main thread only; the sources must outlive it.
class ProgressViewModel final : public ScreenModel {
    Q_OBJECT

public:
    // Whether a session runs, and word of when that changes.
    struct Monitoring {
        std::function<bool()> isMonitoring;
        // Runs `changed` on the main thread after isMonitoring changed, while `context` lives.
        std::function<void(QObject* context, std::function<void()> changed)> observe;

        // Over a session object with isMonitoring() and isMonitoringChanged; held weakly, it
        // reads false and tells nothing once it is gone.
        template <class Session>
        static Monitoring of(Session& session)
        {
            const QPointer<Session> weak(&session);
            return {
                .isMonitoring = [weak] { return weak && weak->isMonitoring(); },
                .observe =
                    [weak](QObject* context, std::function<void()> changed) {
                        if (weak) {
                            QObject::connect(weak.data(), &Session::isMonitoringChanged, context, std::move(changed));
                        }
                    },
            };
        }
    };

    struct Sources {
        HistoryStore& history;
        SettingsStore& settings;
        NotificationProviding& notifications;
        const Clock& clock;
        const CalendarSource& calendars;
        Monitoring monitoring;
    };

    // Starts from the snapshot of an empty history, refreshes once, then follows the sources.
    explicit ProgressViewModel(Sources sources, QObject* parent = nullptr);

    // Recomputes the snapshot from the stored history and places or withdraws the streak
    // reminder. A history that cannot be read counts as empty.
    void refresh() override;

    // What `finished` earned: the snapshot of the history without it against the one with it.
    // Leaves the model's own snapshot alone.
    QList<Celebration> celebrations(const PostureSession& finished) const;

    const ProgressSnapshot& snapshot() const { return m_snapshot; }

    // "Level 3 · Aligned".
    QString levelTitle() const { return levelTitle(m_snapshot.level); }
    // "1,250 XP · 350 to Poised", grouped as the calendar's locale groups digits.
    QString xpText() const;
    QString checkInGoalText() const { return checkInGoalText(m_snapshot.today); }
    QString uprightGoalText() const { return uprightGoalText(m_snapshot.today); }
    QString resetsGoalText() const { return resetsGoalText(m_snapshot.today); }
    QString goalsSummaryText() const { return goalsSummaryText(m_snapshot.today); }
    // "Earned Mar 2, 2025" in the calendar's locale and zone, or the badge's description
    // while it is locked.
    QString badgeEarnedText(const BadgeStatus& status) const;

    static QString levelTitle(const LevelProgress& level);
    static QString xpText(const LevelProgress& level, const QLocale& locale);
    static QString checkInGoalText(const DailyGoals& today);
    static QString uprightGoalText(const DailyGoals& today);
    static QString resetsGoalText(const DailyGoals& today);
    static QString goalsSummaryText(const DailyGoals& today);
    // The line under a streak card; `action` is what keeps the streak ("Monitor").
    static QString streakCaption(qint64 current, bool usedGraceDay, bool isAtRisk, const QString& action);

private:
    // Every session once, without the series; none when the store cannot be read.
    QList<PostureSession> storedSessions() const;
    ProgressSnapshot snapshotOf(std::span<const PostureSession> sessions, Date now) const;
    void followSources();
    void scheduleStreakReminder(Date now);

    HistoryStore& m_history;
    SettingsStore& m_settings;
    NotificationProviding& m_notifications;
    const Clock& m_clock;
    const CalendarSource& m_calendars;
    Monitoring m_monitoring;

    ProgressSnapshot m_snapshot;
};

} // namespace stelvane
