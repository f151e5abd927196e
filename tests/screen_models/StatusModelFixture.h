#pragma once

#include "app/foundation/MemoryDefaults.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "app/storage/SettingsStore.h"
#include "tests/screen_models/FakeSessionStatus.h"
#include "tests/screen_models/HistoryModelFixture.h"

#include <functional>
#include <memory>

namespace stelvane::test {

// A session of `seconds` starting at `start`, `goodShare` of it good.
inline PostureSession scoredSession(Date start, double seconds, double goodShare, qint64 nudges = 0)
{
    return PostureSession{.startDate = start,
        .endDate = start.addingSeconds(seconds),
        .goodPostureDuration = seconds * goodShare,
        .poorPostureDuration = seconds * (1.0 - goodShare),
        .warningCount = nudges};
}

// The tray's and the Today screen's models over the history fixture (noon on Thursday 20 June
// 2024 in Berlin), a settings store in memory and a fake live session.
class StatusModelFixture : public HistoryStoreFixture {
protected:
    SessionStatusModel::Sources sources()
    {
        return {.session = m_session,
            .settings = m_settings,
            .history = m_history,
            .clock = m_clock,
            .calendars = m_calendars};
    }
    std::unique_ptr<MenuBarViewModel> makeMenuBar() { return std::make_unique<MenuBarViewModel>(sources()); }
    std::unique_ptr<DashboardViewModel> makeDashboard(bool screenshots = false)
    {
        return std::make_unique<DashboardViewModel>(sources(), screenshots);
    }

    void changeSettings(const std::function<void(AppSettings&)>& change)
    {
        AppSettings settings = m_settings.settings();
        change(settings);
        m_settings.setSettings(settings);
    }
    // Calibrated by a baseline pitch alone.
    void calibrate()
    {
        changeSettings([](AppSettings& s) { s.baselinePitch = 0.0; });
    }
    // Switches the calendar source's locale and hands the new calendar out.
    void useLocale(QLocale::Language language, QLocale::Territory territory)
    {
        m_locale = QLocale(language, territory);
        m_calendars.reload();
    }

    MemoryDefaults m_defaults;
    SettingsStore m_settings{m_defaults};
    FakeSessionStatus m_session;
};

} // namespace stelvane::test
