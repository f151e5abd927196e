/*
 * Gathers what an onboarding view needs into one object and builds views over it. The members are
 * constructed in declaration order and later ones are given earlier ones, so reordering them can
 * hand out something not yet built. Views from the same world share its store, model and fakes,
 * which is how a caller reads results after driving a view.
 */
#pragma once

#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/screens/monitoring/OnboardingView.h"
#include "app/settings/SettingsViewModel.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/ModelStore.h"
#include "app/storage/SettingsStore.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/engine/EngineFakes.h"
#include "tests/settings/SettingsFakes.h"

#include <QTimeZone>

#include <memory>

// The welcome flow over its real settings model and store, in memory, with faked services and
// a virtual clock. The screen tests and the gallery build it.
namespace stelvane::test {

struct OnboardingWorld {
    static constexpr Date start{800'000'000.0};
    // A head tracker, as on this system.
    static inline const HeadMotionOrigin motionOrigin = HeadMotionOrigin::tracker(4242);

    OnboardingWorld() { notifications.status = NotificationAuthorization::notDetermined; }

    // The caller owns the view and should destroy it before the world whose services it was given.
    std::unique_ptr<OnboardingView> makeView(OnboardingView::Actions actions = {})
    {
        return std::make_unique<OnboardingView>(kit,
            OnboardingView::Services{.store = store,
                .settings = settings,
                .notifications = notifications,
                .clock = clock,
                .motionOrigin = motionOrigin},
            std::move(actions));
    }

    // Comes before the login item and the session, which both write to this one list, so it shows
    // their calls in order.
    QStringList log;
    KitEnvironment kit;
    VirtualScheduler clock{start};
    Calendar calendar{QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("en_US"))};
    MemoryDefaults defaults;
    SettingsStore store{defaults};
    // Must precede history, which takes this container's main context.
    std::unique_ptr<ModelContainer> container = ModelStore::makeInMemoryContainer();
    HistoryStore history{container->mainContext(), clock, calendar};
    FakeNotifications notifications;
    FakeAudio audio;
    ScriptedLoginItem loginItem{log};
    RecordingSession session{log};
    // The calendar callback captures this and reads the member at each call, so the world has to
    // stay at one address.
    SettingsViewModel settings{SettingsViewModel::Services{
        .store = store,
        .history = history,
        .notifications = notifications,
        .audio = audio,
        .loginItem = loginItem,
        .session = session,
        .clock = clock,
        .calendar = [this] { return calendar; },
    }};
};

} // namespace stelvane::test
