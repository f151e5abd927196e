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

namespace stelvane {

namespace {

// The halo's width per 22 px of icon.
constexpr qreal haloPerSize = 1.0 / 22.0;
// The badge's share of the icon's height.
constexpr qreal badgeShare = 0.46;

QColor haloOf(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
}

// The symbol in `ink` over a ring of faint `halo` copies, so its edge shows on a panel of the
// ink's own colour; a full-strength ring would double every thin stroke there.
void paintHaloedSymbol(QPainter& painter, const SymbolRegistry& symbols, const QString& name, const QRectF& rect,
    const QColor& ink, QColor halo, qreal haloWidth)
{
    halo.setAlphaF(0.45F);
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

QImage renderMenuBarIcon(const SymbolRegistry& symbols, const MenuBarLabel& label, int size, ColorScheme scheme)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Color::primaryLabel.resolved(scheme);
    const QColor halo = haloOf(scheme);
    const qreal haloWidth = std::max(1.0, size * haloPerSize);
    const qreal side = size;
    if (!label.tilt) {
        const QRectF rect(haloWidth, haloWidth, side - 2 * haloWidth, side - 2 * haloWidth);
        paintHaloedSymbol(painter, symbols, label.symbol, rect, ink, halo, haloWidth);
        return image;
    }
    const qreal badgeHeight = std::round(side * badgeShare);
    // The symbol sits above the badge and may tuck one halo width under it.
    const qreal symbolSide = side - badgeHeight - haloWidth;
    const QRectF symbolRect((side - symbolSide) / 2, haloWidth, symbolSide, symbolSide);
    paintHaloedSymbol(painter, symbols, label.symbol, symbolRect, ink, halo, haloWidth);

    const QRectF badge(haloWidth / 2, side - badgeHeight + haloWidth / 2, side - haloWidth, badgeHeight - haloWidth);
    const qreal radius = badge.height() * 0.3;
    painter.setPen(QPen(halo, haloWidth));
    painter.setBrush(ink);
    painter.drawRoundedRect(badge, radius, radius);
    const qreal inset = std::max(1.0, badge.height() * 0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawPath(fittedText(*label.tilt, badge.adjusted(inset, inset, -inset, -inset)));
    return image;
}

MenuBarLabelPresenter::MenuBarLabelPresenter(
    const MenuBarViewModel& model, const SymbolRegistry& symbols, const AppearanceProvider& appearance, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_symbols(symbols)
    , m_appearance(appearance)
    , m_label(MenuBarLabel::of(model))
    , m_scheme(appearance.effectiveScheme())
{
    render();
    connect(&model, &ScreenModel::changed, this, &MenuBarLabelPresenter::update);
    connect(&appearance, &AppearanceProvider::effectiveSchemeChanged, this, &MenuBarLabelPresenter::update);
}

bool MenuBarLabelPresenter::update()
{
    MenuBarLabel next = MenuBarLabel::of(m_model);
    const ColorScheme scheme = m_appearance.effectiveScheme();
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
