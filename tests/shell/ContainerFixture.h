#pragma once

#include "app/engine/MacSessionManager.h"
#include "app/foundation/ClockZoneWatcher.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/shell/AppContainer.h"
#include "app/shell/OpenWindowProxy.h"
#include "app/shell/Relauncher.h"
#include "app/storage/ModelStore.h"
#include "app/storage/SettingsStore.h"
#include "tests/services/SampleCollector.h"
#include "tests/shell/FakePlatformApp.h"
#include "tests/shell/FakePlatformServices.h"
#include "tests/support/CalibratedSettings.h"
#include "tests/support/FakeClockZoneWatcher.h"
#include "tests/support/TestCalendar.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace stelvane::test {

// The composition root over a faked machine, an in-memory session store and virtual time.
class ContainerFixture : public ::testing::Test {
protected:
    static constexpr Date start{700'000'000.0};

    std::unique_ptr<AppContainer> build(StoreFacts facts = {}, CalendarSource::Builder systemCalendar = {})
    {
        return std::make_unique<AppContainer>(store->mainContext(), facts,
            AppContainer::Environment{
                .platform = platform,
                .defaults = *suite,
                .scheduler = scheduler,
                .calendar = calendarIn("Europe/Berlin"),
                .systemCalendar = std::move(systemCalendar),
                .clockZone = &clockZone,
                .app = app,
                .windows = windows,
                .relauncher = relauncher,
                .screenshots = screenshots,
                .keepsSessionRecord = keepsSessionRecord,
                .intents = intents,
                .demoRun = demoRun,
                .updates = updates,
            });
    }

    // Settings calibrated for a level head, so a session starts at once.
    static void calibrate(AppContainer& container, const std::function<void(AppSettings&)>& change = {})
    {
        AppSettings settings = calibratedSettings();
        if (change) {
            change(settings);
        }
        container.settingsStore().setSettings(settings);
    }

    // A level head for `seconds`, one reading every half second, each handed to the session
    // before the next.
    void holdLevel(double seconds)
    {
        holdDown(0.0, seconds, [] { return false; });
    }

    // The head `radians` down, one reading every half second, until `done` or `limit` seconds.
    void holdDown(double radians, double limit, const std::function<bool()>& done)
    {
        for (double held = 0.0; held < limit && !done(); held += 0.5) {
            scheduler.advanceSeconds(0.5);
            sampleClock += 0.5;
            // The feed's pitch is positive with the head up.
            platform.headMotion->push({reading(-radians, sampleClock)});
            settle();
        }
    }

    VirtualScheduler scheduler{start};
    FakeClockZoneWatcher clockZone;
    MemoryDefaults defaults;
    // The standard suite the container is built over; a test may point it at a file.
    Defaults* suite = &defaults;
    FakePlatformServices platform{scheduler};
    FakePlatformApp app;
    OpenWindowProxy windows{app};
    Relauncher relauncher{app, QStringLiteral("/usr/bin/stelvane")};
    std::unique_ptr<ModelContainer> store = ModelStore::makeInMemoryContainer();
    // The motion source's own clock, seconds.
    double sampleClock = 1000.0;
    // Set before build(): the screenshot mode, and a run that keeps no running-session record.
    bool screenshots = false;
    bool keepsSessionRecord = true;
    // Set before build() for a container that hands its session and history to the intents.
    ShortcutIntents* intents = nullptr;
    // Set before build() for a container of the demo run.
    std::optional<AppContainer::Environment::DemoRun> demoRun;
    // The self-update's facts; scheduled checks are on, as in the app.
    AppContainer::Environment::Updates updates;
};

// The container's three calls that refresh the screen models, each with its name for a trace.
struct RefreshCaller {
    const char* name;
    std::function<void(AppContainer&)> call;
};

inline std::vector<RefreshCaller> refreshCallers()
{
    return {
        {"monitoring stopped", [](AppContainer& c) { c.handleMonitoringChanged(false); }},
        {"the settings changed the history", [](AppContainer& c) { c.handleHistoryChanged(); }},
        {"a new day", [](AppContainer& c) { c.refreshForNewDay(); }},
    };
}

} // namespace stelvane::test
