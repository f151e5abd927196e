/*
 * Turns model and session values into the wording, symbols, colours and enabled states that the
 * Today screen displays. The functions keep no state and touch no widget: callers pass in current
 * values and apply the returned structs themselves. Where several conditions could hold at once,
 * as for the toolbar action or the streak caption, the order of the tests decides which one wins.
 * Absent optionals are given a fallback here, so most results can be shown directly.
 */
#include "app/screens/monitoring/DashboardTexts.h"

#include "app/model/DurationFormat.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/ui_kit/DaySeriesCard.h"
#include "app/ui_kit/KitText.h"
#include "shared/PostureFormat.h"

namespace stelvane {

namespace {

// The trend comes last with a default because only the weekly score passes one; the other five
// tiles leave it out.
StatCardContent tile(QString title, QString value, QString caption, QString symbol, DynamicColor accent,
    std::optional<StatTrend> trend = std::nullopt)
{
    return StatCardContent{.title = std::move(title),
        .value = std::move(value),
        .caption = std::move(caption),
        .systemImage = std::move(symbol),
        .accent = accent,
        .trend = trend,
        .density = StatDensity::regular};
}

} // namespace

std::optional<QString> dashboardHardwareText(
    const AppConnectionState& state, const HeadMotionOrigin& origin, MotionAvailability availability)
{
    // Each state is listed without a default label, which lets a compiler with switch warnings
    // point out a state added later. An error is treated like a disconnection, whatever its kind.
    switch (state.kind()) {
    case AppConnectionState::Case::disconnected:
    case AppConnectionState::Case::error:
        return QStringLiteral("No head motion detected. ")
            + origin.missingMotionText(availability)
                  .value_or(QStringLiteral(
                      "Put on your head-tracking headset and make sure it's the active output device for this "
                      "computer."));
    case AppConnectionState::Case::ready:
    case AppConnectionState::Case::calibrating:
    case AppConnectionState::Case::monitoring:
    case AppConnectionState::Case::warning:
    case AppConnectionState::Case::paused:
        break;
    }
    return std::nullopt;
}

QString dashboardGreeting(const std::optional<QString>& name)
{
    const QString greeting = QStringLiteral("Ready when you are");
    return name ? greeting + QStringLiteral(", ") + *name : greeting;
}

QString dashboardReadinessHint(const std::optional<QString>& startBlockedReason)
{
    return startBlockedReason.value_or(
        QStringLiteral("Monitoring runs quietly in the background \u2014 your audio keeps playing."));
}

DashboardToolbarAction dashboardToolbarAction(
    bool monitoring, bool calibrated, bool canStartSession, const std::optional<QString>& startBlockedReason)
{
    // Tested before calibration, so a running session can be stopped whatever the other arguments
    // say: monitoring true with calibrated false still gives an enabled Stop.
    if (monitoring) {
        return {.action = DashboardAction::stop,
            .title = QStringLiteral("Stop"),
            .symbol = QStringLiteral("stop.fill"),
            .toolTip = QStringLiteral("Stop monitoring"),
            .enabled = true};
    }
    // Calibrate stays enabled even when canStartSession is false, and the blocked reason is not
    // shown in this case.
    if (!calibrated) {
        return {.action = DashboardAction::calibrate,
            .title = QStringLiteral("Calibrate"),
            .symbol = QStringLiteral("scope"),
            .toolTip = QStringLiteral("Calibrate your neutral posture before monitoring"),
            .enabled = true};
    }
    // The tooltip and the enabled flag come from separate arguments, so the caller should read
    // both from the same model state; otherwise a disabled Start could carry the plain "Start
    // monitoring" tip.
    return {.action = DashboardAction::start,
        .title = QStringLiteral("Start"),
        .symbol = QStringLiteral("play.fill"),
        .toolTip = startBlockedReason.value_or(QStringLiteral("Start monitoring")),
        .enabled = canStartSession};
}

// Takes no monitoring flag and so never yields the stop action; it makes sense only while no
// session is running.
DashboardReadinessButton dashboardReadinessButton(bool calibrated, bool canStartSession)
{
    if (!calibrated) {
        return {.action = DashboardAction::calibrate,
            .content = {.title = QStringLiteral("Calibrate"),
                .symbol = QStringLiteral("scope"),
                .shortcutHint = shortcutText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C))},
            .enabled = true};
    }
    // The key sequences here only produce the hint's text. No shortcut is registered by this
    // function, so changing a key here changes just what is displayed.
    return {.action = DashboardAction::start,
        .content = {.title = QStringLiteral("Start Monitoring"),
            .symbol = QStringLiteral("play.fill"),
            .shortcutHint = shortcutText(QKeySequence(Qt::CTRL | Qt::Key_R))},
        .enabled = canStartSession};
}

PostureStateLabel postureStateLabel(PostureState state)
{
    switch (state) {
    case PostureState::good:
        return {QStringLiteral("Good posture"), QStringLiteral("checkmark.circle.fill"), Color::goodGreen};
    case PostureState::suspectedBad:
        return {QStringLiteral("Easing forward"), QStringLiteral("arrow.down.circle"), Color::cautionOrange};
    case PostureState::bad:
        return {QStringLiteral("Looking down a while"), QStringLiteral("figure.seated.side"), Color::cautionOrange};
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the enum.
    case PostureState::recovering:
        break;
    }
    return {QStringLiteral("Lifting back up"), QStringLiteral("arrow.up.circle.fill"), Color::scoreBlue};
}

std::vector<StatCardContent> dashboardStatTiles(const DashboardViewModel& model)
{
    // A missing summary is not an error: time and nudges fall back to 0, and the load tile's
    // caption says there are no sessions yet. A missing weekly score shows the unknown text
    // instead of a zero.
    const std::optional<DailyPostureSummary>& today = model.todaySummary();
    const StreakInfo& streak = model.streakInfo();
    const std::optional<int> week = model.thisWeekScore();
    QString streakCaption = QStringLiteral("Start one today");
    // The grace day is tested first, so a streak of 3 that used one reads "A rest day kept your
    // streak" and not "Day streak". With no grace day and a count of 0 the initial caption stays.
    if (streak.usedGraceDay) {
        streakCaption = QStringLiteral("A rest day kept your streak");
    } else if (streak.current > 0) {
        streakCaption = QStringLiteral("Day streak");
    }
    // In "%1%" arg() replaces just the "%1" and the last sign stays, so a score of 72 reads "72%".
    // The tiles are returned in display order.
    return {
        tile(QStringLiteral("Weekly posture score"),
            week ? QStringLiteral("%1%").arg(*week) : PostureFormat::unknownText(), model.weekComparisonCaption(),
            QStringLiteral("figure.seated.side"), Color::goodGreen, model.weekTrend()),
        tile(QStringLiteral("Monitored"), formatDuration(today ? today->totalMonitoredTime : 0.0),
            QStringLiteral("Today"), QStringLiteral("clock.fill"), Color::accentTeal),
        tile(QStringLiteral("Nudges"), QString::number(today ? today->warningCount : 0), QStringLiteral("Today"),
            QStringLiteral("bell.fill"), Color::accentTeal),
        tile(QStringLiteral("Streak"), streakDaysText(streak.current), streakCaption,
            streak.usedGraceDay ? QStringLiteral("snowflake") : QStringLiteral("flame.fill"), Color::streakAmber),
        tile(QStringLiteral("Best streak"), streakDaysText(streak.longest), QStringLiteral("Days in a row"),
            QStringLiteral("trophy.fill"), Color::streakAmber),
        tile(QStringLiteral("Est. added neck load"), model.todayAddedLoadText(),
            today ? QStringLiteral("Average above neutral today") : QStringLiteral("No sessions yet"),
            QStringLiteral("scalemass.fill"), Color::loadIndigo),
    };
}

// Only the score is formatted here, from the ratio the caller passes, with the unknown text when
// no score can be given; the other three values come from the model as finished text.
std::vector<LiveSessionMetric> liveSessionMetrics(const DashboardViewModel& model, std::optional<double> goodRatio)
{
    return {
        {QStringLiteral("Score"), PostureFormat::qualityGoodText(goodRatio).value_or(PostureFormat::unknownText()),
            QStringLiteral("Share of this session spent near your neutral")},
        {QStringLiteral("Load"), model.currentNeckLoadText(), neckLoadEstimateNote()},
        {QStringLiteral("Peak"), model.peakNeckLoadText(), QStringLiteral("Highest estimated load this session")},
        {QStringLiteral("Extra"), model.addedNeckLoadText(), QStringLiteral("Estimated load beyond a neutral head")},
    };
}

QString dashboardScoreSubtitle(const DashboardViewModel& model)
{
    // Tests whether a summary exists, not what it holds, so one with no monitored time still reads
    // "Today".
    return model.todaySummary() ? QStringLiteral("Today") : QStringLiteral("No sessions yet");
}

} // namespace stelvane
