/*
 * Turns progress data into the texts, symbols and fractions that the cards and tiles show. The
 * functions keep no state: each builds a new value from its arguments. The accessibleLabel methods
 * then join the visible texts of such a value into one phrase, so what is read aloud follows what
 * is displayed.
 */
#include "app/screens/history/ProgressScreenContent.h"

#include "app/model/Badge.h"
#include "app/model/DurationFormat.h"
#include "app/model/LevelProgress.h"
#include "app/screen_models/ProgressViewModel.h"

#include <QStringList>

#include <algorithm>

namespace stelvane {

namespace {

// Skips empty parts so that no stray comma is read: "A", "" and "B" give "A, B". The order of the
// list is the order of reading.
QString joined(const QStringList& parts)
{
    QStringList present;
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            present.append(part);
        }
    }
    return present.join(QStringLiteral(", "));
}

} // namespace

QString StreakCardContent::accessibleLabel() const
{
    return joined({title, count, caption, best});
}

// The kind selects the symbol, the title and the action phrase handed to streakCaption; the
// figures come from the streak alone. The current run feeds both the count and the caption, and
// the longest run feeds the best line.
StreakCardContent streakCardContent(StreakKind kind, const StreakStatus& streak)
{
    const bool posture = kind == StreakKind::posture;
    const StreakInfo& info = streak.info;
    return {
        .symbol = posture ? QStringLiteral("flame.fill") : QStringLiteral("figure.walk"),
        .title = posture ? QStringLiteral("Posture streak") : QStringLiteral("Movement streak"),
        .count = streakDaysText(info.current),
        .caption = ProgressViewModel::streakCaption(info.current, info.usedGraceDay, streak.isAtRisk,
            posture ? QStringLiteral("Start a session") : QStringLiteral("Take a break")),
        .best = QStringLiteral("Best: ") + streakDaysText(info.longest),
    };
}

// With index 2, rungs 0 to 2 are reached, rung 2 has the dot of 14 and the others 10, and the
// third label ends in ", level 3, reached". An index below 0 reaches none; one past the last rung
// reaches them all but marks none as current.
std::array<LevelRung, levelRungCount> levelLadder(qint64 currentIndex)
{
    std::array<LevelRung, levelRungCount> rungs;
    for (std::size_t i = 0; i < rungs.size(); ++i) {
        const auto index = static_cast<qint64>(i);
        LevelRung& rung = rungs[i];
        rung.name = LevelProgress::name(index);
        rung.reached = currentIndex >= index;
        rung.current = currentIndex == index;
        rung.dotDiameter = rung.current ? 14 : 10;
        rung.accessibleLabel = rung.name + QStringLiteral(", level ") + QString::number(index + 1)
            + (rung.reached ? QStringLiteral(", reached") : QString());
    }
    return rungs;
}

// Each target is also written out in its title and description, so a changed number has to be
// changed in the words too. The switch has no default, which lets a compiler warn when a new
// challenge is not handled.
ChallengeDefinition challengeDefinition(WeeklyChallenge challenge)
{
    switch (challenge) {
    case WeeklyChallenge::balancedDays:
        return {3, QStringLiteral("Three balanced days"),
            QStringLiteral("Close all three daily goals on three days this week.")};
    case WeeklyChallenge::resets:
        return {10, QStringLiteral("Ten resets"), QStringLiteral("Take ten movement breaks this week.")};
    case WeeklyChallenge::checkIns:
        return {5, QStringLiteral("Five check-ins"), QStringLiteral("Check in on five days this week.")};
    case WeeklyChallenge::uprightDays:
        return {4, QStringLiteral("Four upright days"),
            QStringLiteral("Stay upright 70% of the time on four days this week.")};
    }
    return {};
}

// The fraction is left out because the figure already says the progress in words.
QString ChallengeCardContent::accessibleLabel() const
{
    return joined({QStringLiteral("This week's challenge"), title, description, figure});
}

// Ten resets with a count of 4 give a fraction of 0.4 and "4 of 10". A count of 12 gives 1.2,
// clamped to a full bar, and "Done" in place of the figure. Converting to double first avoids an
// integer division that would drop the 0.4.
ChallengeCardContent challengeCardContent(const ChallengeProgress& progress)
{
    const ChallengeDefinition definition = challengeDefinition(progress.challenge);
    const bool done = progress.count >= definition.target;
    return {
        .done = done,
        .symbol = done ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("flag.fill"),
        .title = definition.title,
        .description = definition.description,
        .fraction = std::clamp(static_cast<double>(progress.count) / static_cast<double>(definition.target), 0.0, 1.0),
        .figure = done ? QStringLiteral("Done")
                       : QString::number(progress.count) + QStringLiteral(" of ") + QString::number(definition.target),
    };
}

QString BadgeTileContent::accessibleLabel() const
{
    return joined({title, detail});
}

// A locked badge keeps its own title but shows the lock in place of its symbol. The detail text is
// left to the model, which receives the whole status.
BadgeTileContent badgeTileContent(const BadgeStatus& status, const ProgressViewModel& model)
{
    const bool unlocked = status.isUnlocked();
    return {
        .unlocked = unlocked,
        .symbol = unlocked ? symbolName(status.badge) : QStringLiteral("lock.fill"),
        .title = title(status.badge),
        .detail = model.badgeEarnedText(status),
    };
}

QString badgeCountText(int unlocked, qsizetype total)
{
    return QString::number(unlocked) + QStringLiteral(" of ") + QString::number(total);
}

} // namespace stelvane
