#pragma once

#include "app/foundation/CalendarSource.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "tests/screens/SessionFixtures.h"

#include <memory>

namespace stelvane::gallery {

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
        if (!history.insertSessions(sessions)) {
            qFatal("gallery: the sample history could not be stored");
        }
        model = std::make_unique<HistoryViewModel>(
            HistoryViewModel::Sources{.history = history, .settings = nullptr, .clock = clock, .calendars = calendars});
    }

    CalendarSource calendars;
    VirtualScheduler clock;
    std::unique_ptr<ModelContainer> container;
    HistoryStore history;
    std::unique_ptr<HistoryViewModel> model;
};

} // namespace stelvane::gallery
