/*
 * Checks what is celebrated when progress before and after a session is compared. One helper sets
 * XP and badge dates by hand, the other computes both snapshots from lists of sessions, and either
 * way Celebration::changes names the level, badges and daily goals that are newly reached. The
 * last test pins the identity, texts and symbol of the celebrations.
 */
#include "ProgressFixtures.h"

#include "app/model/Celebration.h"
#include "app/model/ProgressSnapshot.h"

using namespace progress_test;

namespace {

ProgressSnapshot snapshotWith(qint64 xp, std::initializer_list<std::pair<Badge, Date>> unlocked)
{
    // Starts from an empty history, so any two snapshots made here agree on the daily goals and
    // can differ only in level and badges.
    ProgressSnapshot snapshot = ProgressSnapshot::compute({}, std::nullopt, Date{}, berlin());
    snapshot.level = LevelProgress(xp);
    // Dates are written into statuses that the snapshot already has, so badges keep its order
    // whatever order the caller uses, and a badge not listed stays locked.
    for (const auto& [badge, date] : unlocked) {
        for (auto& status : snapshot.badges) {
            if (status.badge == badge) {
                status.unlockedAt = date;
            }
        }
    }
    return snapshot;
}

// What the session summary shows: the history without and with the session that just ended.
QList<Celebration> celebrationsOf(const std::vector<PostureSession>& before, const PostureSession& finished)
{
    const Calendar calendar = berlin();
    // One moment serves both snapshots, so they judge the goals of the same day and differ only by
    // the finished session.
    const Date now = finished.endDate;
    std::vector<PostureSession> after = before;
    after.push_back(finished);
    return Celebration::changes(ProgressSnapshot::compute(before, std::nullopt, now, calendar),
        ProgressSnapshot::compute(after, std::nullopt, now, calendar));
}

} // namespace

TEST(Celebration, LevelAndBadgeChanges)
{
    const Date monday{800'000'000};
    const Date tuesday{800'086'400};
    struct Row {
        const char* name;
        ProgressSnapshot before;
        ProgressSnapshot after;
        QList<Celebration> expected;
    };
    // The level decides, not the XP: 95 to 140 crosses into a new level, 120 to 290 does not. A
    // jump over several levels gives one entry with the final XP, and a fall gives none. A badge
    // is new if it was locked before; a changed date is not enough.
    const Row rows[] = {
        {"nothing changed", snapshotWith(95, {{Badge::firstCalibration, monday}}),
            snapshotWith(95, {{Badge::firstCalibration, monday}}), {}},
        {"new level and first ten-minute session", snapshotWith(95, {{Badge::firstCalibration, monday}}),
            snapshotWith(140, {{Badge::firstCalibration, monday}, {Badge::firstTenMinuteSession, tuesday}}),
            {{LevelProgress(140)}, {Badge::firstTenMinuteSession}}},
        {"several levels at once give one entry", snapshotWith(95, {}), snapshotWith(700, {}), {{LevelProgress(700)}}},
        {"more XP within a level", snapshotWith(120, {}), snapshotWith(290, {}), {}},
        {"a lower level after deleting sessions", snapshotWith(700, {}), snapshotWith(95, {}), {}},
        {"a badge unlocked on another date is not new", snapshotWith(0, {{Badge::comeback, monday}}),
            snapshotWith(0, {{Badge::comeback, tuesday}}), {}},
        {"new badges in badge order", snapshotWith(0, {{Badge::firstCalibration, monday}}),
            snapshotWith(
                0, {{Badge::earlyRiser, tuesday}, {Badge::firstCalibration, monday}, {Badge::resets25, tuesday}}),
            {{Badge::resets25}, {Badge::earlyRiser}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Celebration::changes(row.before, row.after), row.expected);
    }
}

// Goals take today's sessions together: 100 of 300 upright seconds, then 300 of 600, make 400 of
// 900 or 44 %, below the 70 % needed. In the second case 500 of 600 seconds (83 %) in one session
// have already closed Check-in and Upright, so a session with no monitored time completes the day
// through its break alone.
TEST(Celebration, GoalsClosedByAFinishedSession)
{
    const Calendar calendar = berlin();
    const auto todayAt = [&](int hour) { return at(calendar, day(3), QTime(hour, 0)); };
    // Ten minutes on the day before already unlock the badges for a first session, so these do not
    // appear among the goals expected below.
    const auto tenMinutesYesterday = session(at(calendar, day(2)), 600);

    // From one break to two, and the first ten minutes; Upright stays open at 44 %.
    EXPECT_EQ(
        celebrationsOf({tenMinutesYesterday, session(todayAt(9), 100, 200, 1)}, session(todayAt(11), 300, 300, 1)),
        (QList<Celebration>{{DailyGoal::checkIn}, {DailyGoal::reset}}));
    // The last open goal makes a balanced day, listed alone; Upright was already closed.
    EXPECT_EQ(celebrationsOf({tenMinutesYesterday, session(todayAt(9), 500, 100, 1)}, session(todayAt(11), 0, 0, 1)),
        QList<Celebration>{{Celebration::BalancedDay{}}});
    // All three at once: only the balanced day (55 XP is still the first level).
    EXPECT_EQ(celebrationsOf({tenMinutesYesterday}, session(todayAt(11), 500, 100, 2)),
        QList<Celebration>{{Celebration::BalancedDay{}}});
}

TEST(Celebration, IdentitiesAndTexts)
{
    const Calendar calendar = berlin();
    const Date now = at(calendar, day(1));
    struct Row {
        Celebration celebration;
        const char* id;
        const char* title;
        // A QString because one subtitle holds U+202F, which the Latin-1 conversion used for the
        // other columns cannot express.
        QString subtitle;
        const char* symbol;
    };
    // The number in a level's id counts from 0 and the one in its subtitle from 1: 140 XP is
    // level.1 and also Level 2 of 7.
    const Row rows[] = {
        {{Badge::comeback}, "badge.comeback", "New badge: Comeback", QStringLiteral("Come back after a week away."),
            "arrow.uturn.backward.circle"},
        {{Badge::earlyRiser}, "badge.earlyRiser", "New badge: Early riser",
            QStringLiteral("A 10-minute session started between 5\u202FAM and 8\u202FAM."), "sunrise"},
        {{LevelProgress(140)}, "level.1", "You reached Upright", QStringLiteral("Level 2 of 7."), "leaf.fill"},
        {{LevelProgress(600)}, "level.3", "You reached Steady", QStringLiteral("Level 4 of 7."), "leaf.fill"},
        {{LevelProgress(5000)}, "level.6", "You reached Zen", QStringLiteral("Level 7 of 7."), "leaf.fill"},
        {{DailyGoal::checkIn}, "goal.checkIn", "Check-in closed",
            QStringLiteral("A session of 10 minutes or more today."), "timer"},
        {{DailyGoal::upright}, "goal.upright", "Upright closed",
            QStringLiteral("Upright for 70% of today's monitored time."), "figure.stand"},
        {{DailyGoal::reset}, "goal.reset", "Reset closed", QStringLiteral("Two movement breaks taken today."),
            "figure.walk"},
        {{Celebration::BalancedDay{}}, "balanced", "Balanced day",
            QStringLiteral("Check-in, Upright and Reset all closed today."), "circle.hexagongrid.fill"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.celebration.id(), QString::fromLatin1(row.id));
        EXPECT_EQ(row.celebration.title(), QString::fromLatin1(row.title));
        EXPECT_EQ(row.celebration.subtitle(now, calendar), row.subtitle);
        EXPECT_EQ(row.celebration.symbolName(), QString::fromLatin1(row.symbol));
    }
    // Equal values, equal celebrations: a level carries its XP too.
    EXPECT_EQ((Celebration{LevelProgress(140)}), (Celebration{LevelProgress(140)}));
    // Both amounts lie in the same level, so equality tells apart what the level number does not.
    EXPECT_NE((Celebration{LevelProgress(140)}), (Celebration{LevelProgress(150)}));
}
