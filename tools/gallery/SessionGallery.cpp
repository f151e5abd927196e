#include "app/foundation/CalendarSource.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/monitoring/SessionDetailScreen.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "tests/screens/SessionFixtures.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QCoreApplication>

#include <memory>

namespace stelvane {

namespace {

// A history of the given sessions in a temporary store, read by the history model, on a
// virtual clock an hour after the fixture session ends.
struct SessionHistory {
    explicit SessionHistory(const QList<PostureSession>& sessions, const char* locale)
        : calendars(
              Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QString::fromLatin1(locale))),
              {})
        , clock(test::recordedSession(0).endDate.addingSeconds(3600))
        , container(ModelContainer::open(ModelConfiguration::temporary()).value())
        , history(container->mainContext(), clock, calendars.current())
    {
        history.insertSessions(sessions);
        model = std::make_unique<HistoryViewModel>(
            HistoryViewModel::Sources{.history = history, .settings = nullptr, .clock = clock, .calendars = calendars});
    }

    CalendarSource calendars;
    VirtualScheduler clock;
    std::unique_ptr<ModelContainer> container;
    HistoryStore history;
    std::unique_ptr<HistoryViewModel> model;
};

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
    const QSize detailSize(780, 1000);
    entries.push_back(
        detailSheet(QStringLiteral("recorded-600-points"), test::recordedSession(600), "en_GB", detailSize));
    entries.push_back(detailSheet(QStringLiteral("no-samples"), test::recordedSession(0), "en_GB", detailSize));
    entries.push_back(detailSheet(QStringLiteral("us-locale"), test::recordedSession(600), "en_US", detailSize));
    entries.push_back(detailSheet(QStringLiteral("unavailable"), std::nullopt, "en_GB", QSize(780, 420)));
}

} // namespace stelvane
