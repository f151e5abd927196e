/*
 * Checks the progress page at two levels: through a ProgressScreen built over a
 * HistoryScreensWorld, and through the plain functions that work out its content, such as
 * levelLadder, challengeCardContent and adaptiveGridTrack. The screen tests put data into the
 * world and read the widgets back, accessible names included. Some build the screen after the
 * data; others build it first and change the world afterwards, which shows that a live screen
 * follows the model without being rebuilt. Worlds are made inside each test, and inside each
 * streak row, so no history carries over between cases.
 */
#include "app/screens/history/ProgressScreen.h"
#include "app/model/Badge.h"
#include "app/screens/history/BadgeTile.h"
#include "app/screens/history/ChallengeCard.h"
#include "app/screens/history/LevelCard.h"
#include "app/screens/history/LevelLadder.h"
#include "app/screens/history/StreakCard.h"
#include "app/screens/history/SymbolMark.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/AdaptiveGrid.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/XPBar.h"
#include "tests/screens/HistoryScreensWorld.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QAccessible>

#include <gtest/gtest.h>

using namespace stelvane;
using test::HistoryScreensWorld;

namespace {

QString accessibleName(QWidget& widget)
{
    // A widget without an accessible interface gives an empty name, so the comparison in the test
    // fails instead of dereferencing null.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&widget);
    return element ? element->text(QAccessible::Name) : QString();
}

// One session with one break on each of these days of June 2024, at nine.
QList<PostureSession> daysAtNine(std::initializer_list<int> days)
{
    QList<PostureSession> sessions;
    for (const int day : days) {
        // Each listed day adds one session, so the same entry feeds the posture streak and,
        // through its break, the movement streak. An empty list leaves the history empty, which is
        // the "no streak" row.
        sessions.append(HistoryScreensWorld::session(HistoryScreensWorld::berlinAt(day, 9), 15, 0.8, 1));
    }
    return sessions;
}

} // namespace

TEST(ProgressScreen, StreakCardsCountDaysAndSayHowToKeepThemGoing)
{
    struct Row {
        const char* name;
        // An initializer_list only refers to its elements. They stay valid in the loop below
        // because rows is brace-initialised in this scope, which keeps the backing arrays alive as
        // long as rows itself.
        std::initializer_list<int> days; // today is the 20th, after nine
        const char* count;
        const char* best;
        const char* postureCaption;
        const char* movementCaption;
    };
    // The last row leaves out the 19th, yesterday, and still expects a streak of 2: one missed day
    // does not end it, but the caption switches from "Counted today" to a call to act. Only there
    // do the two cards' captions differ.
    const Row rows[] = {
        {"no streak", {}, "\u2014", "Best: \u2014", "Start one today", "Start one today"},
        {"one day", {20}, "1 day", "Best: 1 day", "Counted today", "Counted today"},
        {"two days", {19, 20}, "2 days", "Best: 2 days", "Counted today", "Counted today"},
        {"at risk on the grace day", {17, 18}, "2 days", "Best: 2 days", "Start a session today to keep it going",
            "Take a break today to keep it going"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HistoryScreensWorld world;
        // The history is filled before the screen is built, so this test covers the first reading
        // and not later updates.
        world.store(daysAtNine(row.days));
        ProgressScreen screen(world.kit, world.model);
        for (StreakCard* card : {&screen.postureStreak(), &screen.movementStreak()}) {
            // Both cards run through the same checks; comparing addresses tells which of them the
            // row's caption, title and symbol belong to.
            const bool posture = card == &screen.postureStreak();
            const StreakCardContent& shown = card->content();
            EXPECT_EQ(shown.title, posture ? QStringLiteral("Posture streak") : QStringLiteral("Movement streak"));
            EXPECT_EQ(card->symbol().symbol(), posture ? QStringLiteral("flame.fill") : QStringLiteral("figure.walk"));
            EXPECT_EQ(card->symbol().color(), Color::streakAmber);
            EXPECT_EQ(shown.count, QString::fromUtf8(row.count));
            EXPECT_EQ(shown.best, QString::fromUtf8(row.best));
            EXPECT_EQ(shown.caption, QString::fromUtf8(posture ? row.postureCaption : row.movementCaption));
            // The spoken order puts the caption before the best, for example "Posture streak, 1
            // day, Counted today, Best: 1 day".
            EXPECT_EQ(accessibleName(*card),
                (QStringList{shown.title, shown.count, shown.caption, shown.best}.join(QStringLiteral(", "))));
        }
    }
}

TEST(ProgressScreen, TheTopLevelFillsTheBarAndReachesEveryRung)
{
    HistoryScreensWorld world;
    world.everythingReached();
    ProgressScreen screen(world.kit, world.model);
    screen.resize(700, 1200);
    LevelCard& level = screen.levelCard();
    EXPECT_EQ(level.titleText().text(), QStringLiteral("Level 7 \u00B7 Zen"));
    // There is no level above the seventh to fill towards, so the bar is expected full and not
    // empty.
    EXPECT_DOUBLE_EQ(level.bar().fraction(), 1.0);

    LevelLadder& ladder = level.ladder();
    for (std::size_t i = 0; i < levelRungCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(ladder.rungs()[i].reached);
        // The larger dot marks the current level, here index 6 for level 7; the rungs already
        // passed keep the small one.
        EXPECT_EQ(ladder.rungs()[i].dotDiameter, i == 6 ? 14 : 10);
    }
    EXPECT_EQ(accessibleName(*ladder.regions()[6]), QStringLiteral("Zen, level 7, reached"));

    // Every dot is drawn in teal.
    ladder.resize(420, ladder.sizeHint().height());
    // The ladder is resized to 420 before it is drawn because the geometry below is worked out for
    // the same width. With two different widths the sampled points would miss the dots.
    const QImage image = test::renderOnClear(ladder, ColorScheme::light);
    const QColor teal = Color::accentTeal.resolved(ColorScheme::light);
    const auto geometry = levelLadderGeometry(ladder.rungs(), 420);
    for (const LevelRungGeometry& rung : geometry) {
        // QColor built from a pixel value ignores its alpha, so only red, green and blue are
        // compared at the middle of each dot.
        EXPECT_EQ(QColor(image.pixel(rung.dot.center().toPoint())).rgb(), teal.rgb());
    }
}

TEST(ProgressScreen, TheLadderMarksOnlyTheLevelsReached)
{
    // The argument counts from zero: 1 means level 2 is current, so rungs 0 and 1 are reached and
    // rung 2 is the first without "reached" in its label.
    const auto rungs = levelLadder(1);
    EXPECT_EQ(rungs[0].accessibleLabel, QStringLiteral("Seedling, level 1, reached"));
    EXPECT_EQ(rungs[1].accessibleLabel, QStringLiteral("Upright, level 2, reached"));
    EXPECT_EQ(rungs[2].accessibleLabel, QStringLiteral("Aligned, level 3"));
    EXPECT_TRUE(rungs[1].current);
    EXPECT_EQ(rungs[1].dotDiameter, 14);
    EXPECT_EQ(rungs[2].dotDiameter, 10);
}

TEST(ProgressScreen, TheChallengeFillsTowardsItsTargetAndSaysDoneAtIt)
{
    struct Row {
        const char* name;
        WeeklyChallenge challenge;
        qint64 count;
        const char* symbol;
        double fraction;
        const char* figure;
    };
    // The fraction is the count over the target, held at 1: 3 of 4 gives 0.75, and a count beyond
    // the target still gives 1. From the target on, "Done" replaces the figures and the seal
    // replaces the flag.
    const Row rows[] = {
        {"none yet", WeeklyChallenge::resets, 0, "flag.fill", 0, "0 of 10"},
        {"half way", WeeklyChallenge::resets, 5, "flag.fill", 0.5, "5 of 10"},
        {"at the target", WeeklyChallenge::balancedDays, 3, "checkmark.seal.fill", 1, "Done"},
        {"beyond the target", WeeklyChallenge::checkIns, 9, "checkmark.seal.fill", 1, "Done"},
        {"one short", WeeklyChallenge::uprightDays, 3, "flag.fill", 0.75, "3 of 4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ChallengeCardContent content = challengeCardContent({.challenge = row.challenge, .count = row.count});
        EXPECT_EQ(content.symbol, QString::fromLatin1(row.symbol));
        EXPECT_DOUBLE_EQ(content.fraction, row.fraction);
        EXPECT_EQ(content.figure, QString::fromLatin1(row.figure));
        EXPECT_EQ(content.title, challengeDefinition(row.challenge).title);
    }
    EXPECT_EQ(challengeDefinition(WeeklyChallenge::uprightDays).description,
        QStringLiteral("Stay upright 70% of the time on four days this week."));

    // This week asks for ten resets; a run of twenty a day has long passed it.
    HistoryScreensWorld world;
    // The screen is built on an empty history here, so the second set of checks passes only if the
    // card updates itself.
    ProgressScreen screen(world.kit, world.model);
    EXPECT_EQ(screen.challengeCard().figure().text(), QStringLiteral("0 of 10"));
    EXPECT_DOUBLE_EQ(screen.challengeCard().bar().fraction(), 0);
    world.everythingReached();
    EXPECT_EQ(screen.challengeCard().figure().text(), QStringLiteral("Done"));
    EXPECT_EQ(screen.challengeCard().symbol().symbol(), QStringLiteral("checkmark.seal.fill"));
    EXPECT_DOUBLE_EQ(screen.challengeCard().bar().fraction(), 1);
}

TEST(ProgressScreen, BadgesStayLockedUntilEarnedAndTheSameTilesFollowTheModel)
{
    HistoryScreensWorld world;
    ProgressScreen screen(world.kit, world.model);
    // This is a copy of the tile pointers, kept to compare with the screen's tiles after the model
    // changes.
    const auto tiles = screen.badgeTiles();
    EXPECT_EQ(screen.badgeCount().text(), QStringLiteral("0 of 8"));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        BadgeTile& tile = *tiles[i];
        // Tiles are matched to badges by position, so the screen has to keep the order of
        // allCases.
        const Badge badge = allCases<Badge>()[i];
        EXPECT_EQ(tile.mark().symbol(), QStringLiteral("lock.fill"));
        EXPECT_FALSE(tile.cardStyle().tint.has_value());
        EXPECT_EQ(tile.titleText().text(), title(badge));
        EXPECT_EQ(tile.titleText().color(), Color::secondaryLabel);
        EXPECT_EQ(tile.detailText().text(), world.model.badgeEarnedText({.badge = badge, .unlockedAt = std::nullopt}));
    }

    world.calibrate(HistoryScreensWorld::berlinAt(17, 8));
    // Equal pointers mean the tiles were updated in place and not replaced, so the references held
    // by the test still point at live widgets.
    EXPECT_EQ(screen.badgeTiles(), tiles);
    EXPECT_EQ(screen.badgeCount().text(), QStringLiteral("1 of 8"));
    BadgeTile& first = *tiles[0];
    EXPECT_EQ(first.mark().symbol(), symbolName(Badge::firstCalibration));
    EXPECT_EQ(first.mark().color(), Color::accentTeal);
    EXPECT_EQ(first.cardStyle().tint, Color::accentTeal);
    EXPECT_EQ(first.titleText().color(), Color::primaryLabel);
    EXPECT_EQ(first.detailText().text(), QStringLiteral("Earned 17 Jun 2024"));
    EXPECT_EQ(accessibleName(first), QStringLiteral("First calibration, Earned 17 Jun 2024"));
    // The second tile guards against unlocking more than the badge that was earned.
    EXPECT_EQ(tiles[1]->mark().symbol(), QStringLiteral("lock.fill"));
}

TEST(ProgressScreen, StreaksAndBadgesFlowIntoAdaptiveColumns)
{
    HistoryScreensWorld world;
    ProgressScreen screen(world.kit, world.model);
    // These two checks tie the screen's grids to the constants, so the track sums below describe
    // the real page.
    EXPECT_EQ(screen.streakGrid().column(), ProgressScreen::streakColumns);
    EXPECT_EQ(screen.badgeGrid().column(), ProgressScreen::badgeColumns);
    // 24 of padding each side of a 980-point column leaves 932: three streak columns of 300,
    // four badge columns of 224.
    EXPECT_EQ(adaptiveGridTrack(ProgressScreen::streakColumns, 932), (AdaptiveGridTrack{3, 300}));
    // The gaps are part of the width: four columns of 224 take 896 and leave 36, or 12 for each of
    // three gaps. The streak columns take 900 and leave 32, or 16 for each of two gaps.
    EXPECT_EQ(adaptiveGridTrack(ProgressScreen::badgeColumns, 932), (AdaptiveGridTrack{4, 224}));
    // Two streak columns would get only (472 - 16) / 2 = 228 each, so the grid falls back to one
    // column over the full width.
    EXPECT_EQ(adaptiveGridTrack(ProgressScreen::streakColumns, 472), (AdaptiveGridTrack{1, 472}));
}
