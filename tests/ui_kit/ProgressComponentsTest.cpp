/*
 * Checks the progress widgets at two depths. Functions such as xpBarFillRect,
 * dailyGoalsCardContent, goalPillLook and celebrationBannerRows are compared with tables of
 * expected values, then real widgets are laid out, painted or asked for their accessible names.
 * Tests that need a model build a ProgressWorld, whose clock stands at noon on 20 June 2024 in
 * Berlin, put sessions in through store() and read the widget straight afterwards. Several tests
 * hold on to child pointers across a change, because updating in place rather than rebuilding is
 * part of the contract.
 */
#include "app/ui_kit/CelebrationBanner.h"
#include "app/ui_kit/DailyGoalsCard.h"
#include "app/ui_kit/GoalPill.h"
#include "app/ui_kit/LevelLine.h"
#include "app/ui_kit/XPBar.h"
#include "tests/ui_kit/ProgressWorld.h"
#include "tests/ui_kit/RenderSupport.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace stelvane;
using test::ProgressWorld;

namespace {

// longestSession is in seconds, so 600 is the ten-minute check-in target. An empty uprightFraction
// gives the pill that reads "Not started". The remaining fields of DailyGoals keep their defaults.
DailyGoals goals(double longestSession, std::optional<double> uprightFraction, qint64 resets)
{
    DailyGoals today;
    today.longestSession = longestSession;
    today.uprightFraction = uprightFraction;
    today.resets = resets;
    return today;
}

// Gives an empty string when Qt has no interface for the widget, so a missing element fails the
// name comparison instead of crashing the run. The interface belongs to Qt's accessibility cache
// and must not be deleted here.
QString accessibleName(QWidget& widget)
{
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&widget);
    return element ? element->text(QAccessible::Name) : QString();
}

} // namespace

TEST(XPBar, FillsTheClampedShareOfTheTrackFromTheLeadingEdge)
{
    struct Row {
        const char* name;
        double fraction;
        int filledColumns; // of 200
    };
    // Out-of-range fractions must clamp to an empty or a full bar. The last row is separate from
    // clamping: NaN fails every ordered comparison, so a plain min and max need not catch it, and
    // it has to come out as 0.
    const Row rows[] = {
        {"below zero", -0.5, 0},
        {"zero", 0, 0},
        {"half", 0.5, 100},
        {"one", 1, 200},
        {"beyond one", 1.7, 200},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The track starts at (10, 4) rather than the origin to show that its offset survives: a
        // fraction of 0.5 fills from x 10 to x 110 and keeps the track's y and height.
        EXPECT_EQ(xpBarFillRect(QRectF(10, 4, 200, 6), row.fraction), QRectF(10, 4, row.filledColumns, 6));

        XPBar bar(row.fraction);
        bar.resize(200, 6);
        const QImage image = test::renderOnClear(bar, ColorScheme::light);
        // Down the middle row, the fill is opaque teal; the track is faint.
        const QColor teal = Color::accentTeal.resolved(ColorScheme::light);
        // The match is exact, alpha included, so a column where teal is blended with what lies
        // beneath is not counted. The tolerance of 4 below allows for such columns: at one half,
        // 96 to 104 pass.
        const int filled = test::countPixels(image, test::opaque(teal), QRect(0, 3, 200, 1));
        EXPECT_NEAR(filled, row.filledColumns, 4);
        // No pixel along the middle row may be fully clear, which proves that the track is painted
        // across the whole width even when nothing is filled.
        EXPECT_EQ(test::countPixels(image, [](QRgb pixel) { return qAlpha(pixel) == 0; }, QRect(0, 3, 200, 1)), 0);
    }
}

TEST(GoalPills, EachGoalFillsAndClosesAtItsTarget)
{
    struct Row {
        const char* name = nullptr;
        DailyGoals today = {};
        int pill = 0; // 0 check-in, 1 upright, 2 reset
        const char* value = nullptr;
        double progress = 0;
        bool isDone = false;
    };
    // Minutes are rounded down while progress is not: 599 seconds reads "9 of 10 min" but gives
    // 599/600, so the pill cannot claim ten minutes early. Upright progress is measured against
    // its target, 0.35 / 0.7 = 0.5, not against 100%. Five resets against a target of two would be
    // 2.5 and must stop at 1.
    const Row rows[] = {
        {"check-in a second short", goals(599, std::nullopt, 0), 0, "9 of 10 min", 599.0 / 600.0, false},
        {"check-in at ten minutes", goals(600, std::nullopt, 0), 0, "Done", 1, true},
        {"upright not started", goals(0, std::nullopt, 0), 1, "Not started", 0, false},
        {"upright half way", goals(0, 0.35, 0), 1, "35% of 70%", 0.5, false},
        {"upright at seventy percent", goals(0, 0.7, 0), 1, "Done", 1, true},
        {"no resets", goals(0, std::nullopt, 0), 2, "0 of 2", 0, false},
        {"one reset", goals(0, std::nullopt, 1), 2, "1 of 2", 0.5, false},
        {"two resets", goals(0, std::nullopt, 2), 2, "Done", 1, true},
        {"five resets", goals(0, std::nullopt, 5), 2, "Done", 1, true},
    };
    // Both arrays are indexed by the same number as pills, so the order check-in, upright, reset
    // is itself under test.
    const char* const titles[] = {"Check-in", "Upright", "Reset"};
    const char* const symbols[] = {"timer", "figure.stand", "figure.walk"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GoalPillContent pill = dailyGoalsCardContent(row.today).pills.at(static_cast<std::size_t>(row.pill));
        EXPECT_EQ(pill.title, QString::fromLatin1(titles[row.pill]));
        EXPECT_EQ(pill.systemImage, QString::fromLatin1(symbols[row.pill]));
        EXPECT_EQ(pill.value, QString::fromUtf8(row.value));
        EXPECT_DOUBLE_EQ(pill.progress, row.progress);
        EXPECT_EQ(pill.isDone, row.isDone);
    }
}

TEST(GoalPills, TheBalancedDayLabelNeedsAllThreeGoalsClosed)
{
    // 900 seconds and three resets are both past their targets, which leaves the missing upright
    // share as the one thing that holds the balanced day back.
    const DailyGoalsCardContent noUpright = dailyGoalsCardContent(goals(900, std::nullopt, 3));
    EXPECT_FALSE(noUpright.balancedDay);
    EXPECT_EQ(noUpright.pills.at(1).progress, 0);
    EXPECT_EQ(noUpright.summary, QStringLiteral("2 of 3 closed. Close all three for a balanced day."));

    const DailyGoalsCardContent balanced = dailyGoalsCardContent(goals(900, 0.8, 2));
    EXPECT_TRUE(balanced.balancedDay);
    EXPECT_EQ(balanced.summary, QStringLiteral("Balanced day. All three goals closed."));
}

TEST(GoalPills, ADonePillShowsTheCheckMarkTheStrongerFillAndBorderAndSaysClosed)
{
    struct Row {
        const char* name = nullptr;
        GoalPillContent content = {};
        GoalPillLook look = {};
    };
    // The value stays "1 of 2" even for a done pill. That shows the spoken text turns to "closed"
    // because of isDone and not because of the value passed in.
    const auto reset = [](double progress, bool done) {
        return GoalPillContent{.title = QStringLiteral("Reset"),
            .value = QStringLiteral("1 of 2"),
            .systemImage = QStringLiteral("figure.walk"),
            .progress = progress,
            .isDone = done};
    };
    // Going from rest to done raises the third and fourth numbers from 0.18 and 0.25 to 0.26 and
    // 0.5. Progress of -1 or NaN must become 0 and leave the rest of the look as it is at rest.
    const Row rows[] = {
        {"at rest", reset(0.5, false),
            {QStringLiteral("figure.walk"), 0.5, 0.18, 0.25, {.name = QStringLiteral("Reset: 1 of 2")}}},
        {"done", reset(1, true),
            {QStringLiteral("checkmark.circle.fill"), 1, 0.26, 0.5, {.name = QStringLiteral("Reset: closed")}}},
        {"progress below zero", reset(-1, false),
            {QStringLiteral("figure.walk"), 0, 0.18, 0.25, {.name = QStringLiteral("Reset: 1 of 2")}}},
        {"progress not a number", reset(std::nan(""), false),
            {QStringLiteral("figure.walk"), 0, 0.18, 0.25, {.name = QStringLiteral("Reset: 1 of 2")}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(goalPillLook(row.content), row.look);
    }

    KitEnvironment kit;
    GoalPill pill(kit, reset(1, true));
    EXPECT_EQ(accessibleName(pill), QStringLiteral("Reset: closed"));
    // These minimums explain the card's switching width: three pills of 170 take 510 of the 534
    // points, which leaves 24 for the two gaps between them.
    EXPECT_GE(pill.minimumSizeHint().width(), 170);
    EXPECT_GE(pill.minimumSizeHint().height(), 46);
}

TEST(DailyGoalsCard, PillsStandInARowFrom534PointsOfContentAndStackBelow)
{
    ProgressWorld world;
    DailyGoalsCard card(world.kit, world.model);
    // Qt holds back resize events for a widget that has not been shown, so without this the card
    // would not react to the widths set below.
    card.show();
    const std::array<GoalPill*, 3> pills = card.pills();
    // The content lies inside the card's shadow room and its padding of 16.
    const int around = cardShadowMargins().left() + cardShadowMargins().right() + 32;

    card.resize(534 + around, 300);
    // Gives the event loop a turn, so that any layout work posted by the resize is done before
    // positions are read.
    QTest::qWait(0);
    EXPECT_EQ(card.arrangement(), GoalPillArrangement::row);
    EXPECT_EQ(pills.at(0)->y(), pills.at(2)->y());
    EXPECT_LT(pills.at(0)->x(), pills.at(1)->x());
    EXPECT_GE(pills.at(0)->width(), 170);

    // One point less must be enough to switch, which fixes 534 as the first width that still gives
    // a row.
    card.resize(533 + around, 300);
    QTest::qWait(0);
    EXPECT_EQ(card.arrangement(), GoalPillArrangement::column);
    // The pills are moved, not rebuilt. The position checks below rely on it too, since they read
    // through the pointers taken before the switch.
    EXPECT_EQ(card.pills(), pills);
    EXPECT_EQ(pills.at(0)->x(), pills.at(2)->x());
    EXPECT_EQ(pills.at(1)->y(), pills.at(0)->y() + pills.at(0)->height() + 8);
    EXPECT_EQ(pills.at(0)->width(), 533);
}

TEST(DailyGoalsCard, FollowsTheModelInPlace)
{
    ProgressWorld world;
    DailyGoalsCard card(world.kit, world.model);
    const std::array<GoalPill*, 3> pills = card.pills();
    EXPECT_EQ(pills.at(0)->content().value, QStringLiteral("0 of 10 min"));
    EXPECT_FALSE(card.showsBalancedDay());
    // With nothing closed the summary leaves out the "2 of 3 closed." style of count and gives
    // just the invitation.
    EXPECT_EQ(card.summaryText(), QStringLiteral("Close all three for a balanced day."));

    // One session closes all three goals: 12 minutes is 720 seconds against 600, a good share of
    // 0.8 is above 0.7, and two breaks meet the target of two. It starts on the 20th, the day on
    // the world's clock, so it counts towards today.
    world.store({ProgressWorld::session(ProgressWorld::berlinAt(20, 9), 12, 0.8, 2)});
    EXPECT_EQ(card.pills(), pills);
    for (GoalPill* pill : pills) {
        EXPECT_TRUE(pill->content().isDone) << pill->content().title.toStdString();
    }
    EXPECT_TRUE(card.showsBalancedDay());
    EXPECT_EQ(card.summaryText(), QStringLiteral("Balanced day. All three goals closed."));
}

TEST(LevelLine, ShowsTheLevelWithXPAsTooltipAndReadsAsOneElement)
{
    ProgressWorld world;
    LevelLine line(world.kit, world.model);
    EXPECT_EQ(line.content().title, QStringLiteral("Level 1 \u00B7 Seedling"));
    EXPECT_EQ(line.toolTip(), QStringLiteral("0 XP \u00B7 100 to Upright"));
    EXPECT_EQ(line.content().fraction, 0);
    // The spoken name joins title and tooltip with a full stop, so the XP is heard without
    // hovering.
    EXPECT_EQ(accessibleName(line), QStringLiteral("Level 1 \u00B7 Seedling. 0 XP \u00B7 100 to Upright"));

    // 600 breaks on an earlier day are 3,000 XP: past the top level's threshold.
    world.store({ProgressWorld::session(ProgressWorld::berlinAt(18, 9), 5, 1.0, 600)});
    EXPECT_EQ(line.content().title, QStringLiteral("Level 7 \u00B7 Zen"));
    EXPECT_EQ(line.toolTip(), QStringLiteral("3,000 XP \u00B7 top level"));
    // No next level is left to measure against, so the bar must stay full here rather than fall
    // back to 0.
    EXPECT_EQ(line.content().fraction, 1);
    EXPECT_EQ(accessibleName(line), QStringLiteral("Level 7 \u00B7 Zen. 3,000 XP \u00B7 top level"));
    const LevelLineLayout layout = levelLineLayout(line.content().title);
    EXPECT_EQ(layout.bar.size(), QSizeF(56, 4));
    // The hint has to round up: cutting 141.3 down to 141, for example, would leave the line
    // narrower than its content.
    EXPECT_EQ(line.sizeHint().width(), static_cast<int>(std::ceil(layout.size.width())));
}

TEST(CelebrationBanner, OneRowPerCelebrationWithItsSymbolTitleSubtitleAndIdentity)
{
    ProgressWorld world;
    const Calendar& calendar = world.calendars.current();
    const Date now = world.scheduler.now();
    const QList<Celebration> celebrations{
        {Badge::comeback},
        {LevelProgress(300)},
        {DailyGoal::reset},
        {Celebration::BalancedDay{}},
    };
    // The level id counts from zero and the text from one, so LevelProgress(300) gives both
    // "level.2" and "Level 3 of 7.". The badge wording comes from title() and badgeDetail()
    // themselves, so that row checks how the pieces are put together, not what they say.
    const QList<CelebrationBannerRow> expected{
        {QStringLiteral("badge.comeback"), QStringLiteral("arrow.uturn.backward.circle"),
            QStringLiteral("New badge: ") + title(Badge::comeback), badgeDetail(Badge::comeback, now, calendar)},
        {QStringLiteral("level.2"), QStringLiteral("leaf.fill"), QStringLiteral("You reached Aligned"),
            QStringLiteral("Level 3 of 7.")},
        {QStringLiteral("goal.reset"), QStringLiteral("figure.walk"), QStringLiteral("Reset closed"),
            QStringLiteral("Two movement breaks taken today.")},
        {QStringLiteral("balanced"), QStringLiteral("circle.hexagongrid.fill"), QStringLiteral("Balanced day"),
            QStringLiteral("Check-in, Upright and Reset all closed today.")},
    };
    EXPECT_EQ(celebrationBannerRows(celebrations, now, calendar), expected);

    CelebrationBanner banner(world.kit);
    banner.setCelebrations(celebrations, now, calendar);
    banner.resize(360, banner.heightForWidth(360));
    for (const CelebrationBannerRow& row : expected) {
        SCOPED_TRACE(row.id.toStdString());
        const AccessibleRegion* element = banner.rowElement(row.id);
        ASSERT_NE(element, nullptr);
        // The cast is needed because accessibleName takes a non-const widget, as Qt's query does,
        // while rowElement hands out a const pointer.
        EXPECT_EQ(
            accessibleName(const_cast<AccessibleRegion&>(*element)), row.title + QStringLiteral(", ") + row.subtitle);
    }
}

TEST(CelebrationBanner, ARowShownAgainKeepsItsElementAndAnEmptyListIsAnEmptyCard)
{
    KitEnvironment kit;
    CelebrationBanner banner(kit);
    const CelebrationBannerRow level{QStringLiteral("level.1"), QStringLiteral("leaf.fill"),
        QStringLiteral("You reached Upright"), QStringLiteral("Level 2 of 7.")};
    const CelebrationBannerRow goal{QStringLiteral("goal.checkIn"), QStringLiteral("timer"),
        QStringLiteral("Check-in closed"), QStringLiteral("A session of 10 minutes or more today.")};

    banner.setRows({level});
    const AccessibleRegion* kept = banner.rowElement(level.id);
    const int oneRow = banner.heightForWidth(360);
    // The new row goes in front, so the level row moves from index 0 to 1. Reuse by position would
    // hand its element to the goal row; reuse by id keeps it.
    banner.setRows({goal, level});
    EXPECT_EQ(banner.rowElement(level.id), kept);
    EXPECT_GT(banner.heightForWidth(360), oneRow);

    banner.setRows({});
    EXPECT_EQ(banner.rowElement(level.id), nullptr);
    // Counted without a turn of the event loop, so elements merely queued with deleteLater() would
    // still be found as children and fail this.
    EXPECT_EQ(banner.findChildren<AccessibleRegion*>().size(), 0);
    const QMargins shadow = cardShadowMargins();
    // What remains is the shadow room plus 16 of padding above and below.
    EXPECT_EQ(banner.heightForWidth(360), shadow.top() + shadow.bottom() + 32);
}
