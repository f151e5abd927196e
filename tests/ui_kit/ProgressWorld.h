#pragma once

#include "app/foundation/CalendarSource.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/screen_models/ProgressViewModel.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SettingsStore.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/engine/EngineFakes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <memory>

// The progress model over a temporary session store at noon on Thursday 20 June 2024 in
// Berlin, with notifications faked and no session running. The progress component tests and
// the gallery build it.
namespace stelvane::test {

struct ProgressWorld {
    static Date berlinAt(int day, int hour, int minute = 0)
    {
        return Date::fromDateTime(
            QDateTime(QDate(2024, 6, day), QTime(hour, minute), QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
    }
    // `minutes` long from `start`, `goodShare` of it good, with `breaks` breaks.
    static PostureSession session(Date start, double minutes, double goodShare, qint64 breaks = 0)
    {
        const double seconds = minutes * 60.0;
        return PostureSession{.startDate = start,
            .endDate = start.addingSeconds(seconds),
            .goodPostureDuration = seconds * goodShare,
            .poorPostureDuration = seconds * (1.0 - goodShare),
            .breaksTaken = breaks};
    }

    explicit ProgressWorld(const char* locale = "en_GB")
        : calendars(
              Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QString::fromLatin1(locale))))
        , container(ModelContainer::open(ModelConfiguration::temporary()).value())
        , history(container->mainContext(), scheduler, calendars.current())
        , model(ProgressViewModel::Sources{
              .history = history,
              .settings = settings,
              .notifications = notifications,
              .clock = scheduler,
              .calendars = calendars,
              .monitoring = {.isMonitoring = [] { return false; }, .observe = [](QObject*, std::function<void()>) {}},
          })
    {
    }

    void store(const QList<PostureSession>& sessions)
    {
        (void)history.insertSessions(sessions);
        settle();
    }
    // Lets the model's queued refresh run.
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
    FakeNotifications notifications;
    ProgressViewModel model;
    KitEnvironment kit;
};

} // namespace stelvane::test
