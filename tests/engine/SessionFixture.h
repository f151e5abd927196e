#pragma once

#include "app/engine/MacSessionManager.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SettingsStore.h"
#include "tests/engine/EngineFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace stelvane::test {

// A session manager over fakes, a virtual clock and a session store (in memory unless another
// configuration is given). Settings start calibrated in pitch mode (baseline 0), with a 2 s
// warning delay and the notification request already made; the shell's callbacks are recorded.
class SessionFixture : public ::testing::Test {
public:
    explicit SessionFixture(const ModelConfiguration& store = ModelConfiguration::temporary());

    void configure(const std::function<void(AppSettings&)>& change);

    // Moves the sample clock by `dt` seconds and, when dt is positive, the scheduler's clocks
    // too (the tick runs meanwhile); then delivers one sample stamped with the new sample time.
    void sample(double pitch, double dt = 0.5, GravityVector gravity = {});
    // Samples every `step` seconds for `seconds` seconds.
    void hold(double pitch, double seconds, double step = 0.5, GravityVector gravity = {});
    // Only time passes; no sample arrives.
    void wait(double seconds) { scheduler.advanceSeconds(seconds); }

    // Every record in the store, saved or pending, newest first.
    std::vector<PostureSession> storedSessions();
    qint64 savedRows();

    VirtualScheduler scheduler{Date{740'000'000.0}};
    MemoryDefaults defaults;
    SettingsStore settings{defaults};
    std::unique_ptr<ModelContainer> container;
    std::unique_ptr<HistoryStore> history;
    FakeMotion motion;
    FakeAudio audio;
    FakeNotifications notifications;
    std::unique_ptr<MacSessionManager> manager;
    // What the shell's callbacks were given.
    std::vector<bool> monitoringChanges;
    std::vector<PostureSession> finishedSessions;
    // The motion source's own clock, seconds.
    double sampleClock = 1000.0;
};

} // namespace stelvane::test
