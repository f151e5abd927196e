/*
 * Adds pictures of the progress widgets to the gallery's list: the XP bar, goal pill, daily goals
 * card, level line and celebration banner. One builder per widget takes the sample data and
 * returns an entry whose paint function owns a copy of it. The card and the level line read their
 * figures from a model, so their paint functions first store sample sessions in a new world; the
 * others are handed their content directly. The bar, pill and level line paint themselves straight
 * onto the sheet, while the card and the banner are shown off screen first and then drawn.
 */
#include "app/ui_kit/CelebrationBanner.h"
#include "app/ui_kit/DailyGoalsCard.h"
#include "app/ui_kit/GoalPill.h"
#include "app/ui_kit/LevelLine.h"
#include "app/ui_kit/XPBar.h"
#include "tests/ui_kit/ProgressWorld.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <functional>

namespace stelvane {

namespace {

using test::ProgressWorld;

// Free space around a widget. The fixed sheet sizes count on it: the XP bar's 240 by 46 is 20 +
// 200 + 20 across and 20 + 6 + 20 down.
constexpr int margin = 20;

// Shown off screen, so that children are laid out and receive their resize events.
void showOffscreen(QWidget& widget, const GalleryScene& scene)
{
    widget.setPalette(scene.palette);
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
}

GalleryEntry xpBar(const QString& state, double fraction)
{
    return {
        .component = QStringLiteral("xp-bar"),
        .state = state,
        .size = QSize(240, 46),
        .paint =
            [fraction](QPainter& painter, const GalleryScene& scene) {
                XPBar bar(fraction);
                bar.setPalette(scene.palette);
                bar.paint(&painter, QRect(margin, margin, 200, 6));
            },
    };
}

GalleryEntry goalPill(const QString& state, GoalPillContent content)
{
    return {
        .component = QStringLiteral("goal-pill"),
        .state = state,
        .size = QSize(240, 86),
        .paint =
            [content](QPainter& painter, const GalleryScene& scene) {
                GoalPill pill(scene.kit, content);
                pill.setPalette(scene.palette);
                // The width is fixed but the height is the pill's own, so the sheet's 86 leaves 86
                // - 40 = 46 for it between the margins.
                pill.paint(&painter, QRect(QPoint(margin, margin), QSize(200, pill.sizeHint().height())));
            },
    };
}

// Today's sessions in the world the card reads.
GalleryEntry goalsCard(const QString& state, int width, QList<PostureSession> today)
{
    // The sheet's height is chosen before any card exists, so it is picked by width: a card of 340
    // is below 534 and gets 300, one of 600 gets 190. Less the margins, that leaves 260 or 150 for
    // the height the card asks for when painted.
    return {
        .component = QStringLiteral("daily-goals-card"),
        .state = state,
        .size = QSize(width + 2 * margin, width < 534 ? 300 : 190),
        .paint =
            [width, today](QPainter& painter, const GalleryScene& scene) {
                ProgressWorld world;
                // The sessions go in before the card is built, so it finds them in the model from
                // the start.
                world.store(today);
                DailyGoalsCard card(scene.kit, world.model);
                showOffscreen(card, scene);
                // The height is asked for after the card has been shown, once its children are
                // laid out.
                gallery::drawWidget(painter, scene, card, QRect(margin, margin, width, card.heightForWidth(width)));
            },
    };
}

GalleryEntry levelLine(const QString& state, QList<PostureSession> history)
{
    return {
        .component = QStringLiteral("level-line"),
        .state = state,
        .size = QSize(260, 52),
        .paint =
            [history](QPainter& painter, const GalleryScene& scene) {
                ProgressWorld world;
                world.store(history);
                LevelLine line(scene.kit, world.model);
                line.setPalette(scene.palette);
                line.paint(&painter, QRect(QPoint(margin, margin), line.sizeHint()));
            },
    };
}

GalleryEntry banner(const QString& state, QList<Celebration> celebrations)
{
    // A compile-time constant, so the paint function can use it without capturing it.
    constexpr int width = 400;
    // A single celebration gets a sheet of 120; two or more need room for further content and get
    // 230.
    return {
        .component = QStringLiteral("celebration-banner"),
        .state = state,
        .size = QSize(width + 2 * margin, celebrations.size() > 1 ? 230 : 120),
        .paint =
            [celebrations](QPainter& painter, const GalleryScene& scene) {
                ProgressWorld world;
                CelebrationBanner banner(scene.kit);
                // The world lends only its time and calendar here. The celebrations are passed in
                // ready-made and not earned through stored sessions.
                banner.setCelebrations(celebrations, world.scheduler.now(), world.calendars.current());
                showOffscreen(banner, scene);
                gallery::drawWidget(painter, scene, banner, QRect(margin, margin, width, banner.heightForWidth(width)));
            },
    };
}

} // namespace

void addProgressEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(xpBar(QStringLiteral("empty"), 0));
    entries.push_back(xpBar(QStringLiteral("half"), 0.5));
    entries.push_back(xpBar(QStringLiteral("full"), 1));

    entries.push_back(goalPill(QStringLiteral("at-rest"),
        {.title = QStringLiteral("Check-in"),
            .value = QStringLiteral("6 of 10 min"),
            .systemImage = QStringLiteral("timer"),
            .progress = 0.6,
            .isDone = false}));
    entries.push_back(goalPill(QStringLiteral("done"),
        {.title = QStringLiteral("Reset"),
            .value = QStringLiteral("Done"),
            .systemImage = QStringLiteral("figure.walk"),
            .progress = 1,
            .isDone = true}));

    // The goals card's sessions start on day 20, which is today in this world; the level line
    // below uses days 19 and 18, so its XP comes from earlier days.
    const Date morning = ProgressWorld::berlinAt(20, 9);
    entries.push_back(goalsCard(QStringLiteral("nothing-started"), 600, {}));
    // Check-in closed, upright at 60 % of the way to 70 %, one reset of two.
    const QList<PostureSession> partly{ProgressWorld::session(morning, 12, 0.6, 1)};
    entries.push_back(goalsCard(QStringLiteral("partly-done"), 600, partly));
    // All three goals close: 14 minutes is more than the 12 that closed the check-in above, 0.8 is
    // past the 70 % goal, and both resets are done.
    entries.push_back(goalsCard(QStringLiteral("balanced-day"), 600, {ProgressWorld::session(morning, 14, 0.8, 2)}));
    // The same sessions as the partly done card, so the two pictures differ only by width.
    entries.push_back(goalsCard(QStringLiteral("narrow"), 340, partly));

    // 25 XP from yesterday: a quarter of the way to level 2.
    entries.push_back(
        levelLine(QStringLiteral("level-1"), {ProgressWorld::session(ProgressWorld::berlinAt(19, 9), 12, 0.6, 3)}));
    // The last number is 600 where the other samples have at most 3, so one session is enough to
    // fill this history.
    entries.push_back(
        levelLine(QStringLiteral("top-level"), {ProgressWorld::session(ProgressWorld::berlinAt(18, 9), 5, 1.0, 600)}));

    // The outer braces are the list and each inner pair is one celebration, made from a badge, a
    // level, a goal or a balanced day.
    entries.push_back(banner(QStringLiteral("badge"), {{Badge::comeback}}));
    entries.push_back(banner(QStringLiteral("level-up"), {{LevelProgress(300)}}));
    entries.push_back(banner(QStringLiteral("goal-closed"), {{DailyGoal::upright}}));
    entries.push_back(banner(QStringLiteral("balanced-day"), {{Celebration::BalancedDay{}}}));
    // Four celebrations at once, which selects the taller sheet.
    entries.push_back(banner(QStringLiteral("several"),
        {{LevelProgress(100)}, {Badge::firstTenMinuteSession}, {Badge::earlyRiser}, {DailyGoal::checkIn}}));
}

} // namespace stelvane
