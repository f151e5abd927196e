#pragma once

#include "app/shell/ScreenSlot.h"

#include <QMainWindow>

namespace stelvane {

class MenuCommands;

// The main window: "Stelvane" ("Stelvane — demo feed" on the demo feed), at least 860 × 560
// and first 980 × 660, with the commands' menu bar and a slot for its screen. Deleted when
// closed, so a reopened window starts afresh.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{860, 560};
    static constexpr QSize defaultWindowSize{980, 660};

    static QString title(bool demoFeed);

    // `commands` must outlive the window.
    MainWindow(const MenuCommands& commands, bool demoFeed, QWidget* parent = nullptr);

    ScreenSlot& slot() const { return *m_slot; }

    // Shows and raises the window.
    void present();

private:
    ScreenSlot* m_slot;
};

} // namespace stelvane
