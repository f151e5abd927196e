#pragma once

#include <QString>

namespace stelvane {

class MenuBarViewModel;

// The interim text of the tray panel, one line each, until its screen lands.

// The headline, the status sentence and today's stored score.
QString panelPlaceholderText(const MenuBarViewModel& menuBar);

} // namespace stelvane
