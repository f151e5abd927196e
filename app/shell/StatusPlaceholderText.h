#pragma once

#include <QString>

namespace stelvane {

class DashboardViewModel;
class MenuBarViewModel;

// The interim texts of the Today slot and the tray panel, one line each, until their screens
// land.

// Why a session cannot start (when it cannot), today's score, the week's score and caption,
// and the recent sessions' spoken labels.
QString todayPlaceholderText(const DashboardViewModel& dashboard);
// The headline, the status sentence and today's stored score.
QString panelPlaceholderText(const MenuBarViewModel& menuBar);

} // namespace stelvane
