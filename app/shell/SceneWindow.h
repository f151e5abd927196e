#pragma once

#include "app/shell/ScreenSlot.h"

#include <QSize>
#include <QWidget>

#include <optional>

namespace stelvane {

// How a scene's window is titled and sized. Without a default size the window takes its
// content's size, never less than the minimum.
struct SceneLayout {
    QString title = {};
    QSize minimumSize = {};
    std::optional<QSize> defaultSize = {};
    // First shown at the centre of the screen; otherwise the window manager places it.
    bool centred = false;
};

// Puts `window` at the centre of the available area of the screen it is on.
void centreOnScreen(QWidget& window);

// A top-level window of one scene (calibration, welcome, session summary, settings): its title,
// sizes and a slot for its screen. Deleted when closed, so every opening starts afresh.
class SceneWindow : public QWidget {
    Q_OBJECT
public:
    SceneWindow(const SceneLayout& layout, const QString& screenName, QWidget* parent = nullptr);

    ScreenSlot& slot() const { return *m_slot; }
    const SceneLayout& sceneLayout() const { return m_layout; }

    // Shows the window: sized and placed the first time, raised every time.
    void present();

private:
    SceneLayout m_layout;
    ScreenSlot* m_slot;
    bool m_placed = false;
};

} // namespace stelvane
