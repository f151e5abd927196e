#pragma once

#include "app/engine/SessionLifecycleCoordinator.h"
#include "app/engine/SnoozeController.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/storage/SettingsStore.h"
#include "tests/engine/LifecycleFakes.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace stelvane::test {

inline Calendar berlinCalendar()
{
    return Calendar(QTimeZone("Europe/Berlin"), Qt::Monday, QLocale(QLocale::English, QLocale::UnitedStates));
}

// A coordinator and a snooze controller wired to a fake session as the shell wires them:
// a session start tells the coordinator and drops a snooze, and the snooze resumes through
// the coordinator. pauseWhenLocked is on, as by default.
class LifecycleFixture : public ::testing::Test {
public:
    LifecycleFixture()
    {
        session.onStarted = [this] {
            snooze.clearWithoutResuming();
            coordinator.monitoringDidStart();
        };
        snooze.setResumeMonitoring([this] { coordinator.resumeAfterSnooze(); });
    }

    void setPauseWhenLocked(bool on)
    {
        AppSettings changed = settings.settings();
        changed.pauseWhenLocked = on;
        settings.setSettings(changed);
    }

    bool suppressed(AlertSuppression member) const { return session.suppression.contains(member); }
    bool holdsActivity() const { return coordinator.holdsActivity() && activity.held.size() == 1; }

    // 2024-05-06 10:00 in Berlin.
    VirtualScheduler scheduler{Date::fromUnixSeconds(1'714'982'400.0)};
    MemoryDefaults defaults;
    SettingsStore settings{defaults};
    FakeSession session;
    FakeSystemState system;
    FakeDeviceMonitor devices;
    FakeActivity activity;
    SessionLifecycleCoordinator coordinator{session, settings, devices, system, activity};
    SnoozeController snooze{session, scheduler, berlinCalendar()};
};

} // namespace stelvane::test
