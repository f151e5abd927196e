#include "app/screens/monitoring/MenuBarLabel.h"
#include "app/screens/monitoring/MenuBarLabelButton.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QPainter>

#include <iterator>

namespace stelvane {

namespace {

constexpr int stripWidth = 100;
constexpr int rowHeight = 56;
// Panels of every kind, whatever the desktop's scheme says: black, near-black (GNOME's top
// bar), near-white and white.
const QColor panels[]
    = {QColor(0x00, 0x00, 0x00), QColor(0x1E, 0x1E, 0x1E), QColor(0xF0, 0xF0, 0xF0), QColor(0xFF, 0xFF, 0xFF)};

MenuBarLabel labelOf(const char* symbol, std::optional<int> degrees, const char16_t* title)
{
    return {.symbol = QString::fromLatin1(symbol),
        .tilt = degrees ? std::optional(QStringLiteral("%1\u00B0").arg(*degrees)) : std::nullopt,
        .spokenTitle = QString::fromUtf16(title)};
}

// The icon at each tray size, pixel for pixel, drawn for a light panel (top row) and a dark
// one (bottom row), each on every kind of panel: a right guess and a wrong one. The app's own
// appearance does not reach the icon, so both appearances show the same picture.
GalleryEntry iconEntry(const QString& state, const MenuBarLabel& label)
{
    constexpr int strips = static_cast<int>(std::size(panels));
    return GalleryEntry{
        .component = QStringLiteral("menubar-label"),
        .state = state,
        .size = QSize(strips * stripWidth, 2 * rowHeight),
        .paint =
            [label](QPainter& painter, const GalleryScene& scene) {
                const qreal dpr = painterPixelRatio(painter);
                for (int strip = 0; strip < strips; ++strip) {
                    painter.fillRect(QRectF(strip * stripWidth, 0, stripWidth, 2 * rowHeight), panels[strip]);
                }
                const ColorScheme drawnFor[] = {ColorScheme::light, ColorScheme::dark};
                for (int row = 0; row < 2; ++row) {
                    for (int strip = 0; strip < strips; ++strip) {
                        qreal x = strip * stripWidth + 16;
                        for (const int size : menuBarIconSizes) {
                            // One image pixel per device pixel, as a tray shows the icon.
                            const QImage icon = renderMenuBarIcon(scene.kit.symbols(), label, size, drawnFor[row]);
                            const qreal side = size / dpr;
                            painter.drawImage(QRectF(x, row * rowHeight + (rowHeight - side) / 2, side, side), icon);
                            x += side + 16;
                        }
                    }
                }
            },
    };
}

} // namespace

void addMenuBarLabelEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(iconEntry(QStringLiteral("not-monitoring"),
        labelOf("figure.seated.side", std::nullopt, u"Stelvane \u2014 not monitoring")));
    entries.push_back(iconEntry(
        QStringLiteral("good"), labelOf("checkmark.circle.fill", std::nullopt, u"Stelvane \u2014 Good posture")));
    entries.push_back(iconEntry(
        QStringLiteral("suspected-bad-15"), labelOf("arrow.down.circle", 15, u"Stelvane \u2014 Easing forward")));
    entries.push_back(iconEntry(
        QStringLiteral("bad-38"), labelOf("figure.seated.side", 38, u"Stelvane \u2014 Looking down a while")));
    entries.push_back(iconEntry(
        QStringLiteral("bad-100"), labelOf("figure.seated.side", 100, u"Stelvane \u2014 Looking down a while")));
    entries.push_back(iconEntry(
        QStringLiteral("recovering"), labelOf("arrow.up.circle.fill", 6, u"Stelvane \u2014 Lifting back up")));
    entries.push_back(
        iconEntry(QStringLiteral("paused"), labelOf("pause.circle", std::nullopt, u"Stelvane \u2014 Paused")));
    // The button that stands in for a missing tray, without and with a tilt, on the window.
    entries.push_back(GalleryEntry{
        .component = QStringLiteral("menubar-label"),
        .state = QStringLiteral("toolbar-button"),
        .size = QSize(160, 40),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                const QColor ink = Color::primaryLabel.resolved(scene.scheme);
                MenuBarLabelButton::paintLabel(painter, QRectF(0, 0, 60, 40),
                    labelOf("checkmark.circle.fill", std::nullopt, u""), scene.kit.symbols(), ink);
                MenuBarLabelButton::paintLabel(
                    painter, QRectF(70, 0, 90, 40), labelOf("arrow.down.circle", 15, u""), scene.kit.symbols(), ink);
            },
    });
}

} // namespace stelvane
