#include "app/screens/monitoring/MenuBarLabel.h"
#include "app/screens/monitoring/MenuBarLabelButton.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QPainter>

namespace stelvane {

namespace {

constexpr int stripWidth = 120;
constexpr int rowHeight = 56;
// Panels of either colour, whatever the desktop's scheme says: a light one and a dark one.
const QColor lightPanel(0xEC, 0xEC, 0xEC);
const QColor darkPanel(0x24, 0x24, 0x26);

MenuBarLabel labelOf(const char* symbol, std::optional<int> degrees, const char16_t* title)
{
    return {.symbol = QString::fromLatin1(symbol),
        .tilt = degrees ? std::optional(QStringLiteral("%1\u00B0").arg(*degrees)) : std::nullopt,
        .spokenTitle = QString::fromUtf16(title)};
}

// The icon at each tray size, pixel for pixel, drawn for a light desktop (top row) and a dark
// one (bottom row), each on a light strip and a dark strip. The app's own appearance does not
// reach the icon, so both appearances show the same picture.
GalleryEntry iconEntry(const QString& state, const MenuBarLabel& label)
{
    return GalleryEntry{
        .component = QStringLiteral("menubar-label"),
        .state = state,
        .size = QSize(2 * stripWidth, 2 * rowHeight),
        .paint =
            [label](QPainter& painter, const GalleryScene& scene) {
                const qreal dpr = painterPixelRatio(painter);
                const QColor strips[] = {lightPanel, darkPanel};
                for (int strip = 0; strip < 2; ++strip) {
                    painter.fillRect(QRectF(strip * stripWidth, 0, stripWidth, 2 * rowHeight), strips[strip]);
                }
                const ColorScheme desktops[] = {ColorScheme::light, ColorScheme::dark};
                for (int row = 0; row < 2; ++row) {
                    for (int strip = 0; strip < 2; ++strip) {
                        qreal x = strip * stripWidth + 16;
                        for (const int size : menuBarIconSizes) {
                            // One image pixel per device pixel, as a tray shows the icon.
                            const QImage icon = renderMenuBarIcon(scene.kit.symbols(), label, size, desktops[row]);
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
