#pragma once

#include "app/engine/MacSessionManager.h"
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

// The real session manager and progress model with faked motion, audio and notifications, a temporary session
// store and virtual time at noon on Thursday 20 June 2024 in Berlin, for the monitoring
// screens' worlds. Nothing is calibrated and no headset is connected at first.
namespace stelvane::test {

struct SessionWorld {
    static Date berlinAt(int day, int hour, int minute = 0)
    {
        return Date::fromDateTime(
            QDateTime(QDate(2024, 6, day), QTime(hour, minute), QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
    }
    // `minutes` long from `start`, `goodShare` of it good.
    static PostureSession stored(Date start, double minutes, double goodShare, qint64 nudges = 0,
        double averageLoadKg = PostureSession::neutralNeckLoadKg)
    {
        const double seconds = minutes * 60.0;
        return PostureSession{.startDate = start,
            .endDate = start.addingSeconds(seconds),
            .goodPostureDuration = seconds * goodShare,
            .poorPostureDuration = seconds * (1.0 - goodShare),
            .warningCount = nudges,
            .averageNeckLoadKg = averageLoadKg};
    }

    explicit SessionWorld(const char* locale = "en_GB")
        : calendars(
              Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QString::fromLatin1(locale))))
        , container(ModelContainer::open(ModelConfiguration::temporary()).value())
        , history(container->mainContext(), scheduler, calendars.current())
    {
        motion.currentAvailability = MotionAvailability::noDevice;
        session = std::make_unique<MacSessionManager>(motion, audio, notifications, settings, history, scheduler);
        progress = std::make_unique<ProgressViewModel>(ProgressViewModel::Sources{.history = history,
            .settings = settings,
            .notifications = notifications,
            .clock = scheduler,
            .calendars = calendars,
            .monitoring = ProgressViewModel::Monitoring::of(*session)});
    }

    void calibrate()
    {
        AppSettings changed = settings.settings();
        changed.baselinePitch = 0.0;
        settings.setSettings(changed);
        settle();
    }
    void connectHeadset()
    {
        session->setHeadphonesConnected(true);
        settle();
    }
    void store(const QList<PostureSession>& sessions)
    {
        (void)history.insertSessions(sessions);
        settle();
    }
    // Lets the queued refreshes of the models and the screens run.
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
    FakeMotion motion;
    FakeAudio audio;
    FakeNotifications notifications;
    std::unique_ptr<MacSessionManager> session;
    std::unique_ptr<ProgressViewModel> progress;
    KitEnvironment kit;
};

} // namespace stelvane::test
