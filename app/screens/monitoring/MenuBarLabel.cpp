#include "app/screens/monitoring/MenuBarLabel.h"

#include "app/screen_models/MenuBarViewModel.h"
#include "shared/AppearanceProvider.h"
#include "shared/SymbolRegistry.h"
#include "shared/TypeRamp.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace stelvane {

namespace {

// The layout's grid: the common tray size.
constexpr qreal gridSize = 22;
// With a tilt, in grid pixels: the badge's height, and the padding around the degrees inside
// its outline.
constexpr qreal badgeHeight = 13;
constexpr qreal degreesPadding = 1;

QColor haloOf(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
}

// The symbol in `ink` over a ring of opaque `halo` copies. On a panel of the ink's own colour
// (a wrong guess of the panel) the ring is all that shows, so it must be at full strength: a
// faint ring there left a dark figure barely hinted on a dark bar.
void paintHaloedSymbol(QPainter& painter, const SymbolRegistry& symbols, const QString& name, const QRectF& rect,
    const QColor& ink, const QColor& halo, qreal haloWidth)
{
    for (int step = 0; step < 8; ++step) {
        const qreal angle = step * std::numbers::pi / 4.0;
        const QPointF offset(std::cos(angle) * haloWidth, std::sin(angle) * haloWidth);
        symbols.paint(painter, rect.translated(offset), name, halo);
    }
    symbols.paint(painter, rect, name, ink);
}

// The degrees as outlines fitted into `box`: as tall as the box allows, squeezed sideways
// when too wide.
QPainterPath fittedText(const QString& text, const QRectF& box)
{
    QPainterPath path;
    path.addText(0, 0, TypeRamp::font(20, FontWeight::bold), text);
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty()) {
        return {};
    }
    const qreal scaleY = box.height() / bounds.height();
    const qreal scaleX = std::min(scaleY, box.width() / bounds.width());
    QTransform transform;
    transform.translate(box.center().x(), box.center().y());
    transform.scale(scaleX, scaleY);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

} // namespace

MenuBarLabel MenuBarLabel::of(const MenuBarViewModel& model)
{
    return {.symbol = model.statusSymbol(), .tilt = model.tiltText(), .spokenTitle = model.accessibilityTitle()};
}

ColorScheme trayPanelScheme(const QStringList& currentDesktops, ColorScheme desktopScheme)
{
    const bool gnome = currentDesktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
    return gnome ? ColorScheme::dark : desktopScheme;
}

MenuBarIconLayout menuBarIconLayout(int size, bool tilted)
{
    const qreal side = size;
    const qreal unit = side / gridSize;
    MenuBarIconLayout layout;
    layout.halo = std::max(1.0, unit);
    if (!tilted) {
        layout.symbol = QRectF(0, 0, side, side).adjusted(layout.halo, layout.halo, -layout.halo, -layout.halo);
        return layout;
    }
    layout.badge = QRectF(0, side - badgeHeight * unit, side, badgeHeight * unit);
    const qreal inset = layout.halo + degreesPadding * unit;
    layout.degrees = layout.badge.adjusted(inset, inset, -inset, -inset);
    // The symbol takes what the badge leaves: from the top edge, where only its faint halo is
    // clipped, to one halo width under the badge's outline.
    const qreal symbolSide = layout.badge.top() + layout.halo;
    layout.symbol = QRectF((side - symbolSide) / 2, 0, symbolSide, symbolSide);
    return layout;
}

QImage renderMenuBarIcon(const SymbolRegistry& symbols, const MenuBarLabel& label, int size, ColorScheme panel)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Color::primaryLabel.resolved(panel);
    const QColor halo = haloOf(panel);
    const MenuBarIconLayout layout = menuBarIconLayout(size, label.tilt.has_value());
    paintHaloedSymbol(painter, symbols, label.symbol, layout.symbol, ink, halo, layout.halo);
    if (!label.tilt) {
        return image;
    }
    // The outline is drawn inside the badge's edge, on whole pixels.
    const QRectF outline = layout.badge.adjusted(layout.halo / 2, layout.halo / 2, -layout.halo / 2, -layout.halo / 2);
    const qreal radius = outline.height() * 0.3;
    painter.setPen(QPen(halo, layout.halo));
    painter.setBrush(ink);
    painter.drawRoundedRect(outline, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawPath(fittedText(*label.tilt, layout.degrees));
    return image;
}

MenuBarLabelPresenter::MenuBarLabelPresenter(const MenuBarViewModel& model, const SymbolRegistry& symbols,
    const AppearanceProvider& appearance, QStringList currentDesktops, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_symbols(symbols)
    , m_appearance(appearance)
    , m_currentDesktops(std::move(currentDesktops))
    , m_label(MenuBarLabel::of(model))
    , m_scheme(trayPanelScheme(m_currentDesktops, appearance.desktopScheme()))
{
    render();
    connect(&model, &ScreenModel::changed, this, &MenuBarLabelPresenter::update);
    // The panel follows the desktop, not the app's appearance.
    connect(&appearance, &AppearanceProvider::desktopSchemeChanged, this, &MenuBarLabelPresenter::update);
}

bool MenuBarLabelPresenter::update()
{
    MenuBarLabel next = MenuBarLabel::of(m_model);
    const ColorScheme scheme = trayPanelScheme(m_currentDesktops, m_appearance.desktopScheme());
    const bool picture = next.symbol != m_label.symbol || next.tilt != m_label.tilt || scheme != m_scheme;
    const bool spoken = next.spokenTitle != m_label.spokenTitle;
    if (!picture && !spoken) {
        return false;
    }
    m_label = std::move(next);
    m_scheme = scheme;
    if (picture) {
        render();
        Q_EMIT iconChanged();
    }
    if (spoken) {
        Q_EMIT toolTipChanged();
    }
    return true;
}

void MenuBarLabelPresenter::render()
{
    QIcon icon;
    for (const int size : menuBarIconSizes) {
        icon.addPixmap(QPixmap::fromImage(renderMenuBarIcon(m_symbols, m_label, size, m_scheme)));
    }
    m_icon = icon;
    ++m_renderCount;
}

} // namespace stelvane
