/*
 * Compares two progress snapshots to find what was newly achieved, then supplies the text, symbol
 * and row identity for each result. A Celebration holds a variant, and every accessor visits it
 * with one handler per alternative, so the kind of news decides the wording. Badge text is
 * delegated to the functions in Badge.h, while level and goal wording is assembled here. Nothing
 * is cached, and subtitle alone needs the time and calendar because a badge's detail may name
 * clock hours.
 */
#include "app/model/Celebration.h"

#include "app/model/ProgressSnapshot.h"

#include <QSet>

namespace stelvane {

namespace {

// Joins several lambdas into one callable; the using declaration brings all their call operators
// into a single overload set, from which std::visit picks by the held type. An alternative that no
// handler accepts fails to compile.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

QString goalName(DailyGoal goal)
{
    switch (goal) {
    case DailyGoal::checkIn:
        return QStringLiteral("Check-in");
    case DailyGoal::upright:
        return QStringLiteral("Upright");
    case DailyGoal::reset:
        return QStringLiteral("Reset");
    }
    return {};
}

} // namespace

QList<Celebration> Celebration::changes(const ProgressSnapshot& before, const ProgressSnapshot& after)
{
    QList<Celebration> result;
    // Only a rise counts. A jump from index 1 to index 3 gives one entry carrying the level
    // reached, not one for each level passed.
    if (before.level.index() < after.level.index()) {
        result.append({after.level});
    }

    // Compares whether a badge is unlocked, not when: a badge whose unlock date merely moved
    // between the snapshots is not news.
    QSet<Badge> unlockedBefore;
    for (const BadgeStatus& status : before.badges) {
        if (status.isUnlocked()) {
            unlockedBefore.insert(status.badge);
        }
    }
    for (const BadgeStatus& status : after.badges) {
        if (status.isUnlocked() && !unlockedBefore.contains(status.badge)) {
            result.append({status.badge});
        }
    }

    // A balanced day says it all; the single goals are not listed with it.
    if (after.today.allClosed() && !before.today.allClosed()) {
        result.append({BalancedDay{}});
        return result;
    }
    // If the day was already balanced before, this loop adds nothing, since every goal was closed
    // then.
    for (const DailyGoal goal : allCases<DailyGoal>()) {
        if (after.today.isClosed(goal) && !before.today.isClosed(goal)) {
            result.append({goal});
        }
    }
    return result;
}

// Built from raw names and the level index rather than from displayed text, so rewording a title
// leaves the ids alone. The index counts from 0: "level.3" is the level whose subtitle says 4.
QString Celebration::id() const
{
    return std::visit(
        Overloaded{
            [](Badge badge) { return QStringLiteral("badge.") + toRaw(badge); },
            [](const LevelProgress& level) { return QStringLiteral("level.") + QString::number(level.index()); },
            [](DailyGoal goal) { return QStringLiteral("goal.") + toRaw(goal); },
            [](BalancedDay) { return QStringLiteral("balanced"); },
        },
        value);
}

// The badge handler names stelvane::title in full because plain title would find this member
// function first; symbolName below does the same.
QString Celebration::title() const
{
    return std::visit(Overloaded{
                          [](Badge badge) { return QStringLiteral("New badge: ") + stelvane::title(badge); },
                          [](const LevelProgress& level) { return QStringLiteral("You reached ") + level.name(); },
                          [](DailyGoal goal) { return goalName(goal) + QStringLiteral(" closed"); },
                          [](BalancedDay) { return QStringLiteral("Balanced day"); },
                      },
        value);
}

QString Celebration::subtitle(Date now, const Calendar& calendar) const
{
    return std::visit(
        Overloaded{
            [&](Badge badge) { return badgeDetail(badge, now, calendar); },
            [](const LevelProgress& level) {
                return QStringLiteral("Level %1 of %2.").arg(level.index() + 1).arg(LevelProgress::levelCount);
            },
            [](DailyGoal goal) {
                // The figures in these sentences repeat checkInSeconds, uprightFractionGoal and
                // resetGoal from DailyGoals as plain text, so they have to be changed together.
                switch (goal) {
                case DailyGoal::checkIn:
                    return QStringLiteral("A session of 10 minutes or more today.");
                case DailyGoal::upright:
                    return QStringLiteral("Upright for 70% of today's monitored time.");
                case DailyGoal::reset:
                    return QStringLiteral("Two movement breaks taken today.");
                }
                // A spelled-out QString lets the lambda's return type be deduced and match the
                // other handlers, as std::visit requires one common type.
                return QString();
            },
            [](BalancedDay) { return QStringLiteral("Check-in, Upright and Reset all closed today."); },
        },
        value);
}

QString Celebration::symbolName() const
{
    return std::visit(Overloaded{
                          [](Badge badge) { return stelvane::symbolName(badge); },
                          [](const LevelProgress&) { return QStringLiteral("leaf.fill"); },
                          [](DailyGoal goal) {
                              switch (goal) {
                              case DailyGoal::checkIn:
                                  return QStringLiteral("timer");
                              case DailyGoal::upright:
                                  return QStringLiteral("figure.stand");
                              case DailyGoal::reset:
                                  return QStringLiteral("figure.walk");
                              }
                              return QString();
                          },
                          [](BalancedDay) { return QStringLiteral("circle.hexagongrid.fill"); },
                      },
        value);
}

} // namespace stelvane
