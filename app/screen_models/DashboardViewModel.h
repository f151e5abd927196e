#pragma once

#include "app/foundation/LocaleFormat.h"
#include "app/model/WeeklyPostureSummary.h"
#include "app/screen_models/SessionStatusModel.h"
#include "app/screen_models/StatTrend.h"

#include <QString>

#include <functional>
#include <optional>

namespace stelvane {

// The model behind the Today screen: today's summary, the posture streak, the five newest
// sessions and this and last week's summaries from the history, and, read live on every call,
// whether a session can start and why not, today's score, the weekly comparison and the neck
// loads of the running session; also the texts of a recent-session row and the start of a
// session. changed() fires when any of it changed. Main thread only; the sources must outlive
// it.
class DashboardViewModel final : public SessionStatusModel {
    Q_OBJECT

public:
    // The head's own load, the floor of the neck-load curve, in kilograms.
    static constexpr double neutralNeckLoadKg = PostureSession::neutralNeckLoadKg;
    // A week needs this much monitored time, in seconds, to have a score.
    static constexpr double weekScoreMinimumSeconds = 900.0;
    static constexpr qsizetype recentSessionCount = 5;

    // `screenshots`: the program was started with "-screenshots", so starting a session shows
    // demonstration values instead. Refreshes once and follows its sources.
    DashboardViewModel(Sources sources, bool screenshots, QObject* parent = nullptr);

    // The newest five sessions, one per identifier, without their series.
    const QList<PostureSession>& recentSessions() const { return m_recentSessions; }
    // The Monday-first week holding today, and the one holding the day seven days earlier.
    const WeeklyPostureSummary& thisWeekSummary() const { return m_thisWeekSummary; }
    const WeeklyPostureSummary& lastWeekSummary() const { return m_lastWeekSummary; }

    // The name the greeting uses; none until the container hands over the account's.
    std::optional<QString> displayName() const { return m_displayName ? m_displayName() : std::nullopt; }
    void setDisplayName(std::function<std::optional<QString>()> source) { m_displayName = std::move(source); }
    // Runs first when the screen re-checks the hardware; nothing sets it in this program.
    const std::function<void()>& onRecheckHardware() const { return m_onRecheckHardware; }
    void setOnRecheckHardware(std::function<void()> hook) { m_onRecheckHardware = std::move(hook); }

    // Why a session cannot start (calibration before headphones), or none when it can.
    std::optional<QString> startBlockedReason() const;
    // Percent, 0 to 100; none for a week under 15 minutes of monitored time.
    std::optional<int> thisWeekScore() const { return weekScore(m_thisWeekSummary); }
    std::optional<int> lastWeekScore() const { return weekScore(m_lastWeekSummary); }
    static std::optional<int> weekScore(const WeeklyPostureSummary& summary);
    // Up or down against last week; none when either score is missing or they are equal.
    std::optional<StatTrend> weekTrend() const;
    // "vs. 62% last week", or "This week" without a trend.
    QString weekComparisonCaption() const;

    // The running session's loads, "~12 kg est." and "+~7 kg" (above the head's own load), in
    // the locale's unit; "—" when no session runs or the load is not a finite number.
    QString currentNeckLoadText() const;
    QString peakNeckLoadText() const;
    QString addedNeckLoadText() const;
    // Today's average load above the head's own, "+~1 kg"; "—" without sessions today.
    QString todayAddedLoadText() const;

    // The start as abbreviated weekday and time, "Mon 3:42 PM".
    QString sessionTimeText(const PostureSession& session) const;
    // The average load above the head's own, "+~1 kg"; none when there is none.
    std::optional<QString> sessionAddedLoadText(const PostureSession& session) const;
    // "Mon 3:42 PM, 25m, score 80 percent, 1 nudge".
    QString sessionAccessibilityLabel(const PostureSession& session) const;

    // Starts monitoring, or with "-screenshots" fills the demonstration values and starts no
    // motion. Whether a session can start is the screen's to check.
    void startSession();

    // Everything shown that reads the live session or the settings, for comparison.
    struct Shown {
        bool canStartSession = false;
        std::optional<QString> startBlockedReason;
        std::optional<int> todayScore;
        QString currentNeckLoadText;
        QString peakNeckLoadText;
        QString addedNeckLoadText;

        friend bool operator==(const Shown&, const Shown&) = default;
    };

protected:
    void refreshHistory(const QList<PostureSession>& sessions, Date now, const Calendar& calendar) override;
    void updateShown() override;

private:
    QString liveLoadText(double kg) const;

    const bool m_screenshots;
    QList<PostureSession> m_recentSessions;
    WeeklyPostureSummary m_thisWeekSummary;
    WeeklyPostureSummary m_lastWeekSummary;
    std::function<std::optional<QString>()> m_displayName;
    std::function<void()> m_onRecheckHardware;
    Shown m_shown;
};

} // namespace stelvane
