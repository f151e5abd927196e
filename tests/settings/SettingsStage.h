#pragma once

#include "app/foundation/Defaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/settings/SettingsViewModel.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/ModelStore.h"
#include "app/storage/SettingsStore.h"
#include "tests/engine/EngineFakes.h"
#include "tests/settings/SettingsFakes.h"

#include <QLocale>
#include <QTimeZone>

#include <functional>
#include <memory>

namespace stelvane::test {

inline Calendar settingsCalendar(const char* zone = "Europe/Berlin", const char* locale = "en_US")
{
    return Calendar(QTimeZone(QByteArray(zone)), Qt::Monday, QLocale(QString::fromLatin1(locale)));
}

// The real settings model over a given settings suite, an in-memory session store, virtual
// time and fakes for the services it drives, which log to `log`. `calendar` is asked at each
// use, so a test may change it.
struct SettingsStage {
    SettingsStage(Defaults& suite, Date start)
        : clock(start)
        , store(suite)
    {
        history = std::make_unique<HistoryStore>(container->mainContext(), clock, calendar);
        model = std::make_unique<SettingsViewModel>(SettingsViewModel::Services{
            .store = store,
            .history = *history,
            .notifications = notifications,
            .audio = audio,
            .loginItem = loginItem,
            .session = session,
            .clock = clock,
            .calendar = [this] { return calendar; },
        });
    }
    SettingsStage(const SettingsStage&) = delete;
    SettingsStage& operator=(const SettingsStage&) = delete;

    // Changes the stored settings as another part of the app would, past the model.
    void configure(const std::function<void(AppSettings&)>& change)
    {
        AppSettings s = store.settings();
        change(s);
        store.setSettings(s);
    }

    QStringList log;
    VirtualScheduler clock;
    Calendar calendar = settingsCalendar();
    SettingsStore store;
    std::unique_ptr<ModelContainer> container = ModelStore::makeInMemoryContainer();
    std::unique_ptr<HistoryStore> history;
    HeldNotifications notifications{log};
    FakeAudio audio;
    ScriptedLoginItem loginItem{log};
    RecordingSession session{log};
    std::unique_ptr<SettingsViewModel> model;
};

} // namespace stelvane::test
