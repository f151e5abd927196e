/*
 * Adds the dashboard to the session world: the constructor builds the model on the session,
 * settings, history, scheduler and calendars of the base, and makeView puts a view with its goals
 * card on top. The view's calibrate callback captures the world, so a view must not outlive the
 * world that made it.
 */
#pragma once

#include "app/screen_models/DashboardViewModel.h"
#include "app/screens/monitoring/DashboardView.h"
#include "app/ui_kit/DailyGoalsCard.h"
#include "tests/screens/SessionWorld.h"

#include <memory>

// The Today screen over the real dashboard model and the session world's engine and progress
// model. The screen tests and the gallery build it.
namespace stelvane::test {

struct DashboardWorld : SessionWorld {
    explicit DashboardWorld(bool screenshots = false, const char* locale = "en_GB")
        : SessionWorld(locale)
    {
        model = std::make_unique<DashboardViewModel>(SessionStatusModel::Sources{.session = *session,
                                                         .settings = settings,
                                                         .history = history,
                                                         .clock = scheduler,
                                                         .calendars = calendars},
            screenshots);
    }

    std::unique_ptr<DashboardView> makeView(QSize size = QSize(800, 1400))
    {
        // Tiles get columns at least 240 wide with gaps of 16 and no upper limit.
        auto view = std::make_unique<DashboardView>(kit, DashboardView::Sources{.model = *model, .session = *session},
            AdaptiveGridColumn{.minimum = 240, .maximum = std::nullopt, .spacing = 16},
            [this] { ++calibrateRequests; });
        view->setGoalsCard(new DailyGoalsCard(kit, *progress));
        view->resize(size);
        return view;
    }

    std::unique_ptr<DashboardViewModel> model;
    // Goes up by one each time a view asks for the calibration window, which isn't opened here.
    int calibrateRequests = 0;
};

} // namespace stelvane::test
