#pragma once

#include "app/shell/ScreenSlot.h"

#include <QMargins>
#include <QRect>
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

// The size a window opens at on a screen whose area free of panels is `available`: `wanted`
// within that area less the window's `frame`, so the whole window fits, never below `minimum`
// (a screen smaller than that is left to the window manager).
QSize fittedWindowSize(QSize wanted, QSize minimum, const QRect& available, const QMargins& frame);

// A top-level window of one scene (calibration, welcome, session summary, settings): its title,
// sizes and a slot for its screen. Deleted when closed, so every opening starts afresh.
class SceneWindow : public QWidget {
    Q_OBJECT
public:
    SceneWindow(const SceneLayout& layout, const QString& screenName, QWidget* parent = nullptr);

    ScreenSlot& slot() const { return *m_slot; }
    const SceneLayout& sceneLayout() const { return m_layout; }

    // A window not shown yet has no frame; this much is kept free above it for the title bar.
    static constexpr int titleBarAllowance = 40;

    // Shows the window: sized and placed the first time, raised every time. Sized, it is its
    // default size or else its content's ideal size, within the available area of its screen.
    void present();
    // The same within `available`, the area of a screen free of panels.
    void present(const QRect& available);

private:
    // The window's frame as the window manager drew it, or the title bar's allowance.
    QMargins frameAllowance() const;

    SceneLayout m_layout;
    ScreenSlot* m_slot;
    bool m_placed = false;
};

} // namespace stelvane
