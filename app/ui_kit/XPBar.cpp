/*
 * Draws a progress capsule in two layers: a faint track across the whole bar, then the fill over
 * its leading part. The widget stores the fraction just as it was given and passes it on at each
 * paint; it is limited to 0...1 when the fill's rectangle is worked out, so the stored value may
 * lie outside that range.
 */
#include "app/ui_kit/XPBar.h"

#include "app/foundation/Observable.h"
#include "app/ui_kit/Accessibility.h"
#include "shared/Color.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

constexpr qreal trackOpacity = 0.18;

void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& color)
{
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    // Half the shorter side rounds the ends fully. A fill 3 wide in a bar 6 high gets a radius of
    // 1.5, not 3.
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

double clampedProgress(double fraction)
{
    // NaN compares false with both bounds, so std::clamp would hand it back and the fill's width
    // would be NaN too.
    if (std::isnan(fraction)) {
        return 0;
    }
    return std::clamp(fraction, 0.0, 1.0);
}

QRectF xpBarFillRect(const QRectF& bar, double fraction)
{
    return QRectF(bar.topLeft(), QSizeF(bar.width() * clampedProgress(fraction), bar.height()));
}

void paintXPBar(QPainter& painter, const QRectF& bar, double fraction, const QColor& teal)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillCapsule(painter, bar, Color::withOpacity(teal, trackOpacity));
    fillCapsule(painter, xpBarFillRect(bar, fraction), teal);
    painter.restore();
}

XPBar::XPBar(double fraction, QWidget* parent)
    : QWidget(parent)
    , m_fraction(fraction)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    // Left out of the accessibility tree: the texts beside it say the same.
    Accessibility::setHidden(*this);
}

void XPBar::setFraction(double fraction)
{
    if (assignIfChanged(m_fraction, fraction)) {
        update();
    }
}

void XPBar::paint(QPainter* painter, const QRect& rect) const
{
    paintXPBar(*painter, rect, m_fraction, Color::accentTeal.resolved(palette()));
}

void XPBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
