#pragma once

#include "app/engine/MacSessionManager.h"
#include "app/screen_models/ProgressViewModel.h"
#include "tests/engine/EngineFakes.h"
#include "tests/support/StoreWorld.h"

#include <memory>

// The real session manager and progress model with faked motion, audio and notifications on
// the store world, for the monitoring screens' worlds. Nothing is calibrated and no headset is
// connected at first.
namespace stelvane::test {

struct SessionWorld : StoreWorld {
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
        : StoreWorld(locale)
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
    // Another program holds the tracker's port: the source cannot be used and says so.
    void holdTrackerPort()
    {
        motion.currentAvailability = MotionAvailability::unsupported;
        motion.startAllowed = false;
        Q_EMIT motion.availabilityChanged();
        settle();
    }

    // A head tracker, as on this system.
    FakeMotion motion{HeadMotionOrigin::tracker(4242)};
    FakeAudio audio;
    FakeNotifications notifications;
    std::unique_ptr<MacSessionManager> session;
    std::unique_ptr<ProgressViewModel> progress;
};

} // namespace stelvane::test
