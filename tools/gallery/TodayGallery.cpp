/*
 * Paints the Today screen in a range of states, from a fresh install to a week of history, and
 * once inside the whole main window. An entry stores a function that prepares a test world; it
 * runs when the sheet is painted, so each painting starts from a new world. The world is prepared
 * before the view is made, the widgets are shown without reaching the screen, and a session is
 * started where the sheet calls for one. Then the world settles, pending events run and the
 * easings are brought to their end, in that order, before anything is drawn.
 */
#include "app/screens/monitoring/DashboardToolbar.h"
#include "app/screens/monitoring/DashboardView.h"
#include "app/screens/monitoring/RecentSessionRow.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuCommands.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/ScoreRing.h"
#include "app/ui_kit/StatCard.h"
#include "tests/screens/DashboardWorld.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QCoreApplication>

#include <functional>

namespace stelvane {

namespace {

using test::DashboardWorld;

void calibrated(DashboardWorld& world)
{
    world.calibrate();
}

void ready(DashboardWorld& world)
{
    world.calibrate();
    world.connectHeadset();
}

// Five sessions this week from Monday, a better week than the one before, and nothing
// yesterday: the streak lives on a rest day.
void history(DashboardWorld& world)
{
    // Calibration and headset come first, so the history sheets differ from the ready one by their
    // stored sessions.
    ready(world);
    QList<PostureSession> sessions;
    for (const int hour : {9, 11, 14}) {
        sessions.append(DashboardWorld::stored(DashboardWorld::berlinAt(18, hour), 35, 0.84, 2, 8.2));
    }
    sessions.append(DashboardWorld::stored(DashboardWorld::berlinAt(17, 10), 50, 0.78, 5, 9.4));
    sessions.append(DashboardWorld::stored(DashboardWorld::berlinAt(17, 15), 20, 1.0, 0, 5.4));
    // The week before: one session a day, with 0.61 where the sessions above have 0.78 to 1.0.
    for (const int day : {10, 11, 12, 13, 14}) {
        sessions.append(DashboardWorld::stored(DashboardWorld::berlinAt(day, 10), 45, 0.61, 6, 10.1));
    }
    world.store(sessions);
}

// The picture shows where the easings end.
void finishEasings(DashboardView& view)
{
    // Call this after the world has settled and events have run: an easing that starts later would
    // be caught on its way.
    view.scoreRing().finishTransition();
    view.readinessButton().finishTransition();
    for (StatCard* tile : view.tiles()) {
        tile->finishTransition();
    }
    // The rings sit inside the rows, so they are reached through them; with no recent rows nothing
    // happens here.
    for (RecentSessionRow* row : view.recentRows()) {
        row->ring().finishTransition();
    }
}

// The detail column on Today: the toolbar's items along the top, as the window shows them,
// over the screen.
GalleryEntry todaySheet(
    const QString& state, std::function<void(DashboardWorld&)> prepare, QSize size, bool screenshots = false)
{
    return GalleryEntry{
        .component = QStringLiteral("today"),
        .state = state,
        .size = size,
        .paint =
            [prepare, size, screenshots](QPainter& painter, const GalleryScene& scene) {
                // Declared first so that it is destroyed last, after the view and toolbar made
                // from it.
                DashboardWorld world(screenshots);
                // The fresh-install sheet passes an empty function, and calling one would throw
                // std::bad_function_call.
                if (prepare) {
                    prepare(world);
                }
                // The strip is taken out of the sheet's height: a sheet of 1180 leaves the view
                // 1140.
                constexpr int toolbarHeight = 40;
                std::unique_ptr<DashboardView> view
                    = world.makeView(QSize(size.width(), size.height() - toolbarHeight));
                // This closure owns the toolbar. Being declared after the view, it is deleted
                // before it.
                std::unique_ptr<DashboardToolbar> toolbar(view->makeToolbar());
                for (QWidget* widget : std::initializer_list<QWidget*>{view.get(), toolbar.get()}) {
                    widget->setPalette(scene.palette);
                    // Has to be set before show(), which otherwise would open a real window.
                    // Showing is still needed for Qt to treat the widgets as visible.
                    widget->setAttribute(Qt::WA_DontShowOnScreen);
                    widget->show();
                }
                if (screenshots) {
                    // Started once the view is visible, so the picture is of a screen that has met
                    // the change from idle to running.
                    world.model->startSession();
                }
                DashboardWorld::settle();
                QCoreApplication::processEvents();
                finishEasings(*view);
                const QSize items = toolbar->sizeHint();
                gallery::caption(painter, scene, QRectF(16, 0, 200, toolbarHeight), DashboardView::title());
                // Set 12 from the right edge and centred in the strip: items 28 high would start
                // at (40 - 28) / 2 = 6.
                gallery::drawWidget(painter, scene, *toolbar,
                    QRect(QPoint(size.width() - items.width() - 12, (toolbarHeight - items.height()) / 2), items));
                gallery::drawWidget(painter, scene, *view,
                    QRect(QPoint(0, toolbarHeight), QSize(size.width(), size.height() - toolbarHeight)));
            },
    };
}

// The whole main window on Today during a session, over a week of sessions: the picture the
// project's front page shows.
GalleryEntry todayWindowSheet(QSize size)
{
    return GalleryEntry{
        .component = QStringLiteral("scenes"),
        .state = QStringLiteral("main-today-history"),
        .size = size,
        .paint =
            [size](QPainter& painter, const GalleryScene& scene) {
                DashboardWorld world(true);
                history(world);
                // Declared before the window, which is given a reference to it, and so outlives
                // it.
                MenuCommands commands({});
                MainWindow window(commands, scene.kit, false);
                window.resize(size);
                std::unique_ptr<DashboardView> view = world.makeView(size);
                // release() below empties the unique_ptr and hands the view over, so this plain
                // pointer is kept for the toolbar and the easings.
                DashboardView* today = view.get();
                window.section(SidebarItem::today).setScreen(view.release());
                window.addToolbarItem(SidebarItem::today, today->makeToolbar());
                // Selected after the section has its screen and toolbar item, so there is
                // something to show from the start.
                window.setSelection(SidebarItem::today);
                window.setPalette(scene.palette);
                window.setAttribute(Qt::WA_DontShowOnScreen);
                window.show();
                world.model->startSession();
                DashboardWorld::settle();
                QCoreApplication::processEvents();
                finishEasings(*today);
                gallery::drawWidget(painter, scene, window, QRect(QPoint(0, 0), size));
            },
    };
}

} // namespace

void addTodayEntries(std::vector<GalleryEntry>& entries)
{
    // The detail column of the main window at its first size.
    const QSize column(780, 1180);
    // No preparation: the world stays as its constructor leaves it.
    entries.push_back(todaySheet(QStringLiteral("fresh-install"), {}, column));
    entries.push_back(todaySheet(QStringLiteral("calibrated-disconnected"), calibrated, column));
    entries.push_back(todaySheet(QStringLiteral("ready"), ready, column));
    entries.push_back(todaySheet(
        QStringLiteral("error"),
        [](DashboardWorld& world) {
            world.calibrate();
            // The availability changes first and the session is then told to update its connection
            // state; the other way round it would update from the old value.
            world.motion.currentAvailability = MotionAvailability::permissionDenied;
            world.session->updateConnectionState();
        },
        column));
    entries.push_back(todaySheet(
        QStringLiteral("tracker-port-busy"),
        [](DashboardWorld& world) {
            world.calibrate();
            world.holdTrackerPort();
        },
        column));
    // The flag does two things: it goes to the world's constructor and makes the sheet start a
    // session. The other column sheets leave it false.
    entries.push_back(todaySheet(QStringLiteral("monitoring-demonstration"), ready, column, true));
    // The same history at three widths. The height goes the other way, from 1300 at 1100 wide to
    // 2000 at 520, since fewer columns make a longer page.
    entries.push_back(todaySheet(QStringLiteral("history"), history, QSize(780, 1420)));
    entries.push_back(todaySheet(QStringLiteral("narrow-one-column"), history, QSize(520, 2000)));
    entries.push_back(todaySheet(QStringLiteral("wide-three-columns"), history, QSize(1100, 1300)));
    entries.push_back(todayWindowSheet(QSize(1100, 860)));
}

} // namespace stelvane
