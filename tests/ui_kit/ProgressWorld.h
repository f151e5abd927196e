#pragma once

#include "app/screen_models/ProgressViewModel.h"
#include "tests/engine/EngineFakes.h"
#include "tests/support/StoreWorld.h"

// The progress model over a temporary session store at noon on Thursday 20 June 2024 in
// Berlin, with notifications faked and no session running. The progress component tests and
// the gallery build it.
namespace stelvane::test {

struct ProgressWorld : StoreWorld {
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
        : StoreWorld(locale)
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

    FakeNotifications notifications;
    ProgressViewModel model;
};

} // namespace stelvane::test
