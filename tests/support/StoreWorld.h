#pragma once

#include "app/foundation/CalendarSource.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SettingsStore.h"
#include "app/ui_kit/KitEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <memory>

// Settings in memory and a temporary session store at noon on Thursday 20 June 2024 in Berlin,
// on virtual time, with a kit: what the worlds of the screen and component tests stand on.
namespace stelvane::test {

struct StoreWorld {
    static Date berlinAt(int day, int hour, int minute = 0)
    {
        return Date::fromDateTime(
            QDateTime(QDate(2024, 6, day), QTime(hour, minute), QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
    }

    explicit StoreWorld(const char* locale = "en_GB")
        : calendars(
              Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QString::fromLatin1(locale))))
        , container(ModelContainer::open(ModelConfiguration::temporary()).value())
        , history(container->mainContext(), scheduler, calendars.current())
    {
    }

    void store(const QList<PostureSession>& sessions)
    {
        (void)history.insertSessions(sessions);
        settle();
    }
    // Lets the queued refreshes of the models and the views run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
    }

    VirtualScheduler scheduler{berlinAt(20, 12)};
    CalendarSource calendars;
    MemoryDefaults defaults;
    SettingsStore settings{defaults};
    std::unique_ptr<ModelContainer> container;
    HistoryStore history;
    KitEnvironment kit;
};

} // namespace stelvane::test
