#pragma once

#include "shared/Color.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>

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

// The label as a square `size` × `size` image (tray hosts receive only square pixmaps). The
// symbol fills it alone; with a tilt the symbol moves up and the degrees sit in a solid badge
// along the bottom edge, squeezed to fit, so "100°" still reads at 22 px. The panel's colour is
// unknown, so the ink is the scheme's label colour with a halo of the opposite colour, and the
// badge is ink with the text cut in the halo colour: both read on light and dark panels.
QImage renderMenuBarIcon(const SymbolRegistry& symbols, const MenuBarLabel& label, int size, ColorScheme scheme);

// Follows the menu-bar model and the appearance, and keeps the tray icon and tooltip. Only a
// change of the label's picture (symbol, tilt or scheme) renders the icon again, and only a new
// spoken title changes the tooltip: handing an icon to the tray sends its pixmaps over the bus,
// so it must never follow the sample rate. Main thread only; the sources must outlive it.
class MenuBarLabelPresenter : public QObject {
    Q_OBJECT
public:
    MenuBarLabelPresenter(const MenuBarViewModel& model, const SymbolRegistry& symbols,
        const AppearanceProvider& appearance, QObject* parent = nullptr);

    const MenuBarLabel& label() const { return m_label; }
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
    MenuBarLabel m_label;
    ColorScheme m_scheme = ColorScheme::light;
    QIcon m_icon;
    int m_renderCount = 0;
};

} // namespace stelvane
