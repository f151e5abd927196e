#pragma once

#include "app/foundation/SettingsFileDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/model/AppSettings.h"
#include "app/screen_models/CalibrationViewModel.h"
#include "app/screens/calibration/CalibrationView.h"
#include "app/storage/SettingsStore.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/engine/EngineFakes.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

// The calibration screen over the real calibration model, with faked motion whose samples go
// through the real fan-out, a settings file in a temporary folder and a virtual clock. The
// screen tests and the gallery build it.
namespace stelvane::test {

struct CalibrationWorld {
    // Gravity of a level head, and of one lying back by 80 degrees.
    static constexpr GravityVector sitting{0.0, 0.0, -1.0};
    static inline const GravityVector lying{0.0, std::sin(1.4), -std::cos(1.4)};

    // Samples come 1/16 s apart, a step the sample clock adds exactly, so this many span the
    // one-second capture window.
    static constexpr double sampleStep = 0.0625;
    static constexpr int windowSamples = 17;

    CalibrationWorld() { motion.currentAvailability = MotionAvailability::available; }

    std::unique_ptr<CalibrationView> makeView(CalibrationView::Actions actions = {})
    {
        return std::make_unique<CalibrationView>(kit, model, std::move(actions));
    }

    // `count` samples, then the turn of the event loop on which the model shows them.
    void deliver(int count, double pitch, GravityVector gravity = sitting)
    {
        for (int i = 0; i < count; ++i) {
            sampleClock += sampleStep;
            motion.fanout->yield(PitchSample{.pitch = pitch,
                .gravityX = gravity.x,
                .gravityY = gravity.y,
                .gravityZ = gravity.z,
                .timestamp = sampleClock});
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }
    void store(const std::function<void(AppSettings&)>& change)
    {
        AppSettings settings = settingsStore.settings();
        change(settings);
        settingsStore.setSettings(settings);
    }

    QTemporaryDir folder;
    SettingsFileDefaults defaults{folder.filePath(QStringLiteral("settings.ini"))};
    SettingsStore settingsStore{defaults};
    VirtualScheduler scheduler{Date{800'000'000.0}};
    // A head tracker, as on this system.
    FakeMotion motion{HeadMotionOrigin::tracker(4242)};
    FakeCalibratingSession session;
    KitEnvironment kit;
    CalibrationViewModel model{CalibrationViewModel::Services{
        .motion = motion, .settings = settingsStore, .session = session, .scheduler = scheduler}};
    double sampleClock = 100.0;
};

} // namespace stelvane::test
