#include "app/shell/MenuCommands.h"
#include "app/shell/SessionSummaryScene.h"
#include "app/ui_kit/ContentUnavailableView.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QMenu>
#include <QMenuBar>

namespace stelvane {

namespace {

using gallery::drawWidget;

GalleryEntry summaryEmptySheet()
{
    return GalleryEntry{
        .component = QStringLiteral("scenes"),
        .state = QStringLiteral("summary-empty"),
        .size = SessionSummaryScene::emptyStateSize,
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                ContentUnavailableView empty(scene.kit, SessionSummaryScene::emptyStateContent());
                drawWidget(painter, scene, empty, QRect(QPoint(0, 0), SessionSummaryScene::emptyStateSize));
            },
    };
}

// The main window's menu bar with the File menu dropped below it, as the user sees it open.
GalleryEntry fileMenuSheet(bool monitoring)
{
    constexpr int width = 300;
    return GalleryEntry{
        .component = QStringLiteral("scenes"),
        .state = monitoring ? QStringLiteral("menu-file-monitoring") : QStringLiteral("menu-file-idle"),
        .size = QSize(width, 130),
        .paint =
            [monitoring, width](QPainter& painter, const GalleryScene& scene) {
                MenuCommands commands({});
                commands.setMonitoring(monitoring);
                QMenuBar bar;
                commands.populateMenuBar(bar);
                bar.setPalette(scene.palette);
                const int barHeight = bar.sizeHint().height();
                drawWidget(painter, scene, bar, QRect(0, 0, width, barHeight));
                auto* file = bar.findChild<QMenu*>(QStringLiteral("fileMenu"));
                drawWidget(painter, scene, *file, QRect(QPoint(4, barHeight), file->sizeHint()));
            },
    };
}

GalleryEntry trayMenuSheet()
{
    // Sized to the menu as the style draws it.
    MenuCommands measuredCommands({});
    QMenu measured;
    measuredCommands.populateTrayMenu(measured);
    return GalleryEntry{
        .component = QStringLiteral("scenes"),
        .state = QStringLiteral("tray-menu"),
        .size = measured.sizeHint() + QSize(24, 24),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                MenuCommands commands({});
                QMenu menu;
                commands.populateTrayMenu(menu);
                drawWidget(painter, scene, menu, QRect(QPoint(12, 12), menu.sizeHint()));
            },
    };
}

} // namespace

void addSceneEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(summaryEmptySheet());
    entries.push_back(fileMenuSheet(false));
    entries.push_back(fileMenuSheet(true));
    entries.push_back(trayMenuSheet());
}

} // namespace stelvane
