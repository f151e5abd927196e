#pragma once

#include "shared/Color.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

namespace stelvane {

class AppearanceProvider;
class MenuBarViewModel;
class SymbolRegistry;

// What the tray item shows and says: the status symbol, the downward tilt while a session runs
// ("15°"), and the spoken title, which is also the item's tooltip since a tray item has no
// other name a host can read out.
struct MenuBarLabel {
    QString symbol;
    std::optional<QString> tilt;
    QString spokenTitle;

    static MenuBarLabel of(const MenuBarViewModel& model);

    friend bool operator==(const MenuBarLabel&, const MenuBarLabel&) = default;
};

// The tray's pixel sizes: the usual panel height and its double-density copy.
inline constexpr int menuBarIconSizes[] = {22, 44};

// Where the icon's parts lie in a `size` × `size` square. With a tilt the badge takes the
// bottom 13 of every 22 px, so its degrees are 9 of 22 tall; the symbol sits above it. Sizes
// other than 22 scale the same layout.
struct MenuBarIconLayout {
    qreal halo = 0; // the halo's width, also the badge's outline
    QRectF symbol;
    QRectF badge; // outer edge, outline included; empty without a tilt
    QRectF degrees; // the box the degrees fill in height
};
MenuBarIconLayout menuBarIconLayout(int size, bool tilted);

// The scheme the tray's panel is most likely drawn in, from the desktops XDG_CURRENT_DESKTOP
// names (split at colons) and the desktop's scheme: GNOME's top bar is dark in either scheme
// (Ubuntu's too, which names "ubuntu:GNOME"); other panels follow the scheme.
ColorScheme trayPanelScheme(const QStringList& currentDesktops, ColorScheme desktopScheme);

// The label as a square `size` × `size` image (tray hosts receive only square pixmaps), drawn
// for a panel of the `panel` scheme, never for the app's own appearance. The ink is that
// scheme's label colour, outlined by an opaque halo of the opposite colour, so that on a panel
// the guess got wrong the shape still shows as an outline; the badge is ink with the degrees
// cut in the halo colour.
QImage renderMenuBarIcon(const SymbolRegistry& symbols, const MenuBarLabel& label, int size, ColorScheme panel);

// Follows the menu-bar model and the desktop's colour scheme, and keeps the tray icon and
// tooltip. Only a change of the label's picture (symbol, tilt or panel scheme) renders the
// icon again, and only a new spoken title changes the tooltip: handing an icon to the tray
// sends its pixmaps over the bus, so it must never follow the sample rate. The app's own
// appearance does not reach the icon. Main thread only; the sources must outlive it.
class MenuBarLabelPresenter : public QObject {
    Q_OBJECT
public:
    // `currentDesktops` as for trayPanelScheme.
    MenuBarLabelPresenter(const MenuBarViewModel& model, const SymbolRegistry& symbols,
        const AppearanceProvider& appearance, QStringList currentDesktops, QObject* parent = nullptr);

    const MenuBarLabel& label() const { return m_label; }
    // The panel scheme the icon is drawn for (trayPanelScheme).
    ColorScheme scheme() const { return m_scheme; }
    // The icon at every size of menuBarIconSizes.
    const QIcon& icon() const { return m_icon; }
    // How many times the icon was rendered.
    int renderCount() const { return m_renderCount; }

    // Re-reads the model; renders and signals only what changed. True when anything did.
    bool update();

Q_SIGNALS:
    void iconChanged();
    void toolTipChanged();

private:
    void render();

    const MenuBarViewModel& m_model;
    const SymbolRegistry& m_symbols;
    const AppearanceProvider& m_appearance;
    QStringList m_currentDesktops;
    MenuBarLabel m_label;
    ColorScheme m_scheme = ColorScheme::light;
    QIcon m_icon;
    int m_renderCount = 0;
};

} // namespace stelvane
