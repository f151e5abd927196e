/*
 * Paints the progress and insights screens below a strip with the section's title and the settings
 * button. A state is a function that fills a fresh test world; a second function builds the screen
 * on that world. Both are stored in the entry and called at paint time, in that order, before the
 * widgets are shown, settled and drawn. Two helpers register each state at a narrow and a wide
 * size.
 */
#include "app/screens/history/InsightsView.h"
#include "app/screens/history/ProgressScreen.h"
#include "app/shell/MainWindow.h"
#include "app/ui_kit/SettingsToolbarButton.h"
#include "tests/screens/HistoryScreensWorld.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace stelvane {

namespace {

using test::HistoryScreensWorld;

// Taken off the sheet's height, not added to it: a sheet of 520 by 1500 leaves the screen 520 by
// 1460.
constexpr int toolbarHeight = 40;
const QSize narrow(520, 1500);
const QSize wide(980, 1000);

// The detail column on a section: its title and the settings button along the top, as the
// window shows them, over the screen `make` builds.
GalleryEntry sectionSheet(const QString& component, const QString& state, QSize size, const QString& title,
    std::function<void(HistoryScreensWorld&)> prepare,
    std::function<std::unique_ptr<QWidget>(HistoryScreensWorld&)> make)
{
    // Everything is captured by copy, the two functions included, because they are called after
    // this function has returned. A new world for each paint keeps one picture's state out of the
    // next.
    return GalleryEntry{
        .component = component,
        .state = state,
        .size = size,
        .paint =
            [=](QPainter& painter, const GalleryScene& scene) {
                HistoryScreensWorld world;
                // States that show the untouched world pass an empty function. Calling that would
                // throw, hence the test.
                if (prepare) {
                    prepare(world);
                }
                // Built after the world is prepared, so the screen starts out with the finished
                // data. It is also destroyed before the world it refers to.
                std::unique_ptr<QWidget> view = make(world);
                SettingsToolbarButton settings(scene.kit);
                const QSize screen(size.width(), size.height() - toolbarHeight);
                view->resize(screen);
                // The list's type is spelled out because the two pointers have different types,
                // from which none could be deduced.
                for (QWidget* widget : std::initializer_list<QWidget*>{view.get(), &settings}) {
                    widget->setPalette(scene.palette);
                    widget->setAttribute(Qt::WA_DontShowOnScreen);
                    widget->show();
                }
                // Drawing has to wait for this: the screen may still have updates pending after it
                // is shown.
                HistoryScreensWorld::settle();
                QCoreApplication::processEvents();
                const QSize button = settings.sizeHint();
                gallery::caption(painter, scene, QRectF(16, 0, 200, toolbarHeight), title);
                // Placed 12 points from the right edge and centred in the strip: a button 28 high
                // starts at (40 - 28) / 2 = 6.
                gallery::drawWidget(painter, scene, settings,
                    QRect(QPoint(size.width() - button.width() - 12, (toolbarHeight - button.height()) / 2), button));
                gallery::drawWidget(painter, scene, *view, QRect(QPoint(0, toolbarHeight), screen));
            },
    };
}

void addProgress(
    std::vector<GalleryEntry>& entries, const QString& state, std::function<void(HistoryScreensWorld&)> prepare)
{
    const auto make = [](HistoryScreensWorld& world) -> std::unique_ptr<QWidget> {
        return std::make_unique<ProgressScreen>(world.kit, world.model);
    };
    // The suffix completes the state's name, so "midway" becomes "midway-narrow" and
    // "midway-wide". The names must stay distinct, as they become file names within one folder.
    for (const auto& [suffix, size] : {std::pair{u"-narrow", narrow}, std::pair{u"-wide", wide}}) {
        entries.push_back(sectionSheet(QStringLiteral("progress"), state + QString::fromUtf16(suffix), size,
            ProgressScreen::title(), prepare, make));
    }
}

void addInsights(
    std::vector<GalleryEntry>& entries, const QString& state, std::function<void(HistoryScreensWorld&)> prepare)
{
    const auto make = [](HistoryScreensWorld& world) -> std::unique_ptr<QWidget> {
        return std::make_unique<InsightsView>(world.kit, world.insights, MainWindow::insightsColumns);
    };
    // Insights has its own, lower sizes in place of the shared `narrow` and `wide`; the widths are
    // the same.
    for (const auto& [suffix, size] : {std::pair{u"-narrow", QSize(520, 1100)}, std::pair{u"-wide", QSize(980, 900)}}) {
        entries.push_back(sectionSheet(QStringLiteral("insights"), state + QString::fromUtf16(suffix), size,
            InsightsView::title(), prepare, make));
    }
}

} // namespace

void addHistoryScreenEntries(std::vector<GalleryEntry>& entries)
{
    // The empty function leaves the world as it is constructed, which is the state of a new user.
    addProgress(entries, QStringLiteral("new-user"), {});
    addProgress(entries, QStringLiteral("midway"), [](HistoryScreensWorld& world) { world.midway(); });
    addProgress(
        entries, QStringLiteral("everything-reached"), [](HistoryScreensWorld& world) { world.everythingReached(); });
    addInsights(entries, QStringLiteral("full-week"), [](HistoryScreensWorld& world) { world.fullWeek(); });
    addInsights(entries, QStringLiteral("week-with-gaps"), [](HistoryScreensWorld& world) { world.weekWithGaps(); });
    addInsights(entries, QStringLiteral("empty-week"), {});
    addInsights(
        entries, QStringLiteral("week-without-breaks"), [](HistoryScreensWorld& world) { world.weekWithoutBreaks(); });
    // 26 December 2022 to 1 January 2023: the longest week label, with both years.
    addInsights(entries, QStringLiteral("new-year-week"), [](HistoryScreensWorld& world) {
        // 77 weeks are 539 days, which lead from Monday 17 June 2024 back to Monday 26 December
        // 2022. The number therefore hangs on the date of the test world and must change along
        // with it.
        constexpr int weeksBack = 77;
        world.insights.setWeeksBack(weeksBack);
    });
}

} // namespace stelvane
