/*
 * Supplies the building blocks of the monitoring screens: signal wiring for a coalesced refresh,
 * margin-free layouts, a one-line label and a bordered button with a symbol. LineLabel's setters
 * compare first, then repaint, and disturb the surrounding layout only if the size hint moved. Its
 * sizeHint() and paint() share one horizontal arrangement and have to agree. BorderedButton draws
 * its icon in a fixed colour, so it renders it again when the palette changes.
 */
#include "app/screens/monitoring/DashboardParts.h"

#include "app/engine/MacSessionManager.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/screens/monitoring/CoalescedRefresh.h"
#include "app/settings/SettingsForm.h"
#include "app/ui_kit/KitGeometry.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr qreal symbolGap = 5;
constexpr qreal buttonSymbolSize = 14;

} // namespace

void followDashboard(CoalescedRefresh& refresh, const DashboardViewModel& model, const MacSessionManager& session)
{
    refresh.follow(model, &DashboardViewModel::changed);
    // All of these lead to the same queue(), so a sample that fires several of them in one turn
    // still costs one refresh. A session value newly shown on the screen needs its signal added
    // here, or the screen can go stale.
    refresh.follow(session, &MacSessionManager::isMonitoringChanged, &MacSessionManager::connectionStateChanged,
        &MacSessionManager::elapsedChanged, &MacSessionManager::postureStateChanged,
        &MacSessionManager::warningCountChanged, &MacSessionManager::goodPostureRatioChanged,
        &MacSessionManager::currentNeckLoadKgChanged, &MacSessionManager::peakNeckLoadKgChanged,
        &MacSessionManager::headphonesConnectedChanged);
}

QVBoxLayout* stackColumn(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    // Layouts otherwise take the style's default margins, which would add up as stacks are nested.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout* stackRow(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

LineLabel::LineLabel(const KitEnvironment& kit, QFont font, DynamicColor color, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_font(std::move(font))
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LineLabel::setText(const QString& text)
{
    if (m_text == text) {
        return;
    }
    // Measured before the text is replaced, because sizeHint() reads m_text; afterwards the old
    // size could not be recovered.
    const QSize before = sizeHint();
    m_text = text;
    contentChanged(sizeHint() != before);
}

void LineLabel::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol) {
        return;
    }
    const QSize before = sizeHint();
    m_symbol = symbol;
    contentChanged(sizeHint() != before);
}

void LineLabel::setColor(const DynamicColor& color)
{
    // A colour cannot alter the size, so a repaint is enough and contentChanged() is not needed.
    if (m_color != color) {
        m_color = color;
        update();
    }
}

void LineLabel::contentChanged(bool sizeChanged)
{
    // Equal-width digits: a clock that ticks keeps its size, so nothing around it moves.
    if (sizeChanged) {
        updateGeometry();
    }
    update();
}

QSize LineLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // The symbol takes a square as high as the line, and the gap counts only when text follows.
    // With a line height of 16 and text 40 wide the sum is 16 + 5 + 40 = 61; the symbol alone
    // takes 16.
    const qreal symbol = m_symbol.isEmpty() ? 0 : metrics.height() + (m_text.isEmpty() ? 0 : symbolGap);
    return QSize(coveringPixels(symbol + metrics.horizontalAdvance(m_text)), coveringPixels(metrics.height()));
}

QSize LineLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // Only the symbol is guaranteed room. The text may shrink to nothing, since paint() elides it.
    return QSize(coveringPixels(m_symbol.isEmpty() ? 0 : metrics.height()), coveringPixels(metrics.height()));
}

void LineLabel::paint(QPainter* painter, const QRect& rect) const
{
    const QFontMetricsF metrics(m_font);
    const QColor color = m_color.resolved(palette());
    const qreal line = metrics.height();
    const qreal top = rect.top() + (rect.height() - line) / 2;
    qreal left = rect.left();
    if (!m_symbol.isEmpty()) {
        // A little smaller than the line, as a symbol sits beside text.
        const qreal size = metrics.ascent();
        m_kit.symbols().paint(*painter, QRectF(left, top + (line - size) / 2, size, size), m_symbol, color);
        // Advances by the full line height, as sizeHint() reserves it, and not by the smaller size
        // drawn. With an ascent of 12 and a height of 16 the symbol is 12 square, 2 below the
        // line's top, and the text starts 21 in.
        left += line + symbolGap;
    }
    if (m_text.isEmpty()) {
        return;
    }
    painter->setFont(m_font);
    painter->setPen(color);
    // A rect narrower than the symbol and its gap would give a negative width, so it is held at 0.
    const qreal width = std::max<qreal>(rect.right() + 1 - left, 0);
    // drawText() with a point takes the baseline, not the top, which is why the ascent is added.
    painter->drawText(QPointF(left, top + metrics.ascent()), metrics.elidedText(m_text, Qt::ElideRight, width));
}

void LineLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(&painter, rect());
}

BorderedButton::BorderedButton(
    const KitEnvironment& kit, const QString& title, const QString& symbol, Role role, QWidget* parent)
    : QPushButton(title, parent)
    , m_kit(kit)
    , m_symbol(symbol)
    , m_role(role)
{
    setIconSize(QSize(static_cast<int>(buttonSymbolSize), static_cast<int>(buttonSymbolSize)));
    followScheme();
}

void BorderedButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        followScheme();
    }
}

void BorderedButton::followScheme()
{
    const DynamicColor ink = m_role == Role::destructive ? Color::destructiveRed : Color::primaryLabel;
    // A normal button keeps the text colour its palette gives; only the destructive role overrides
    // ButtonText, so that title and symbol match.
    if (m_role == Role::destructive) {
        followColour(*this, QPalette::ButtonText, ink);
    }
    setIcon(symbolIcon(m_kit, m_symbol, buttonSymbolSize, ink.resolved(palette())));
}

QIcon symbolIcon(const KitEnvironment& kit, const QString& symbol, qreal size, const QColor& color)
{
    QIcon icon;
    // Both ratios are rendered in advance, so callers need not know which screen the icon will
    // appear on.
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(kit.symbols().pixmap(symbol, size, color, ratio));
    }
    return icon;
}

} // namespace stelvane
