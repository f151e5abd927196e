/*
 * Converts the insights view model's numbers into display values: stat tiles for the week,
 * movement tiles with spoken labels, and a column for each day bar passed in. The functions are
 * free of state and draw nothing, so a caller has to call them again when the model changes.
 */
#include "app/screens/history/InsightsScreenContent.h"

#include "app/model/DurationFormat.h"
#include "shared/ScoreBand.h"

#include <algorithm>

namespace stelvane {

namespace {

constexpr qreal minimumBarHeight = 4;
constexpr qreal emptyBarOpacity = 0.2;

// Leaves the caption empty; insightsMovementTiles() fills it in afterwards for its two tiles.
StatCardContent tile(const QString& title, const QString& value, const QString& symbol)
{
    return {.title = title,
        .value = value,
        .caption = std::nullopt,
        .systemImage = symbol,
        .accent = Color::accentTeal,
        .trend = std::nullopt,
        .density = StatDensity::regular};
}

} // namespace

std::array<StatCardContent, 4> insightsStatTiles(const InsightsViewModel& model)
{
    const WeeklyPostureSummary& summary = model.summary();
    return {
        tile(QStringLiteral("Posture score"), model.weekScoreText(), QStringLiteral("figure.seated.side")),
        tile(QStringLiteral("Monitored"), formatDuration(summary.totalMonitoredTime), QStringLiteral("clock")),
        tile(QStringLiteral("Nudges"), QString::number(summary.warningCount), QStringLiteral("bell.fill")),
        tile(QStringLiteral("Sessions"), model.weekSessionCountText(), QStringLiteral("list.bullet")),
    };
}

std::array<LabelledTile, 2> insightsMovementTiles(const InsightsViewModel& model)
{
    const qint64 breaks = model.breaksThisWeek();
    const std::optional<QString> prior = model.priorWeekText();
    StatCardContent breaksTile
        = tile(QStringLiteral("Breaks taken"), QString::number(breaks), QStringLiteral("figure.walk"));
    breaksTile.caption = prior;
    // With 3 breaks and no prior week text the label reads "Breaks taken this week, 3."; a prior
    // text follows as a sentence of its own, with the full stop added here.
    QString breaksLabel = QStringLiteral("Breaks taken this week, ") + QString::number(breaks) + u'.';
    if (prior) {
        breaksLabel += u' ' + *prior + u'.';
    }

    const qint64 streak = model.movementStreak().current;
    // 0 gives "0 days" with the caption about the next break, 1 gives "1 day", and 2 gives "2
    // days".
    StatCardContent streakTile = tile(QStringLiteral("Movement streak"),
        streak == 1 ? QStringLiteral("1 day") : QString::number(streak) + QStringLiteral(" days"),
        QStringLiteral("arrow.triangle.2.circlepath"));
    streakTile.caption
        = streak == 0 ? QStringLiteral("Starts with your next break") : QStringLiteral("Days in a row with a break");
    return {
        LabelledTile{breaksTile, breaksLabel},
        LabelledTile{streakTile, model.movementStreakText()},
    };
}

DayScoreColumn dayScoreColumn(const DayBar& bar)
{
    // A day without data is kept apart from a score of 0: it gets a faint bar and no number, while
    // 0 shows "0%" at full opacity.
    if (!bar.hasData) {
        return {.value = QStringLiteral(" "),
            .barHeight = minimumBarHeight,
            .color = Color::secondaryLabel,
            .opacity = emptyBarOpacity,
            .label = bar.label,
            .isToday = bar.isToday};
    }
    // Clamped first, so number, height and colour agree: 120 becomes "100%" with a bar of 100. A
    // score of 2 still reads "2%", but its bar is raised to 4 to stay visible.
    const int score = std::clamp(bar.score, 0, 100);
    return {.value = QString::number(score) + u'%',
        .barHeight = std::max(static_cast<qreal>(score), minimumBarHeight),
        .color = scoreBandColor(scoreBand(score)),
        .opacity = 1,
        .label = bar.label,
        .isToday = bar.isToday};
}

} // namespace stelvane
