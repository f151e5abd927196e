#include "app/screens/monitoring/SessionDetailScreen.h"
#include "app/shell/MainWindow.h"
#include "tests/screens/SessionFixtures.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SessionHistory.h"
#include "tools/gallery/SheetPainting.h"

#include <QCoreApplication>

namespace stelvane {

namespace {

using gallery::SessionHistory;

// The detail column of the main window showing `session` (or, without one, a session that is
// gone), with its heading above it as the title area shows it.
GalleryEntry detailSheet(const QString& state, std::optional<PostureSession> session, const char* locale, QSize size)
{
    return GalleryEntry{
        .component = QStringLiteral("session-detail"),
        .state = state,
        .size = size,
        .paint =
            [session, locale, size](QPainter& painter, const GalleryScene& scene) {
                SessionHistory world(session ? QList<PostureSession>{*session} : QList<PostureSession>{}, locale);
                SessionDetailScreen screen(session ? session->id : QUuid::createUuid(), *world.model, scene.kit);
                screen.setAttribute(Qt::WA_DontShowOnScreen);
                constexpr int headingHeight = 36;
                screen.resize(size.width(), size.height() - headingHeight);
                screen.setPalette(scene.palette);
                screen.show();
                QCoreApplication::processEvents();
                gallery::caption(painter, scene, QRectF(12, 4, size.width() - 24, 14), screen.title());
                gallery::caption(painter, scene, QRectF(12, 18, size.width() - 24, 14), screen.subtitle());
                gallery::drawWidget(painter, scene, screen,
                    QRect(QPoint(0, headingHeight), QSize(size.width(), size.height() - headingHeight)));
            },
    };
}

} // namespace

void addSessionEntries(std::vector<GalleryEntry>& entries)
{
    // The detail column of the main window at its default and minimum widths beside the sidebar
    // at its first width (the divider is a point), and at the minimum beside the widest sidebar.
    const int divider = 1;
    const auto column = [](int window, int sidebar) { return QSize(window - sidebar - divider, 1000); };
    const QSize detailSize = column(MainWindow::defaultWindowSize.width(), MainWindow::sidebarIdealWidth);
    entries.push_back(
        detailSheet(QStringLiteral("recorded-600-points"), test::recordedSession(600), "en_GB", detailSize));
    entries.push_back(detailSheet(QStringLiteral("no-samples"), test::recordedSession(0), "en_GB", detailSize));
    entries.push_back(detailSheet(QStringLiteral("us-locale"), test::recordedSession(600), "en_US", detailSize));
    entries.push_back(detailSheet(QStringLiteral("us-locale-minimum-window"), test::recordedSession(600), "en_US",
        column(MainWindow::minimumWindowSize.width(), MainWindow::sidebarIdealWidth)));
    entries.push_back(detailSheet(QStringLiteral("us-locale-minimum-window-widest-sidebar"), test::recordedSession(600),
        "en_US", column(MainWindow::minimumWindowSize.width(), MainWindow::sidebarMaximumWidth)));
    entries.push_back(detailSheet(QStringLiteral("unavailable"), std::nullopt, "en_GB", QSize(780, 420)));
}

} // namespace stelvane
