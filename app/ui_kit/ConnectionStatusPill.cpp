/*
 * Maps a connection state to a symbol, title, colour and help text, and draws them as a rounded
 * capsule with a faint fill and a thin border. The setters store a changed value and call refresh,
 * which renews the tooltip and the accessible description and requests a new size and a repaint.
 * Size hint and painting both derive the look and the layout from the stored state, so the capsule
 * drawn has the size that was asked for. In icon-only form the title is left out of the drawing
 * but stays in the accessible description.
 */
#include "app/ui_kit/ConnectionStatusPill.h"

#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/KitText.h"
#include "app/ui_kit/LegibleInk.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace stelvane {

namespace {

constexpr qreal spacing = 5;
constexpr qreal horizontalPadding = 9;
constexpr qreal iconOnlyHorizontalPadding = 6;
constexpr qreal verticalPadding = 4;
constexpr qreal fillOpacity = 0.14;
constexpr qreal borderOpacity = 0.3;

QFont symbolFont()
{
    return TypeRamp::font(TextStyle::caption2, FontWeight::bold);
}

QFont titleFont()
{
    return TypeRamp::font(TextStyle::caption, FontWeight::semibold);
}

} // namespace

// The motion source affects only the help text of the disconnected state; symbol, title and colour
// depend on the state alone. Callers that need no help text can therefore leave the source out.
ConnectionPillLook connectionPillLook(const AppConnectionState& state, const std::optional<QString>& motionSource)
{
    using Case = AppConnectionState::Case;
    switch (state.kind()) {
    case Case::disconnected:
        return {QStringLiteral("headphones"), QStringLiteral("Disconnected"), Color::secondaryLabel,
            motionSource ? QStringLiteral("No head motion is coming from %1.").arg(*motionSource)
                         : QStringLiteral("No head-tracking headset is sending motion to this computer.")};
    case Case::ready:
        return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("Connected"), Color::goodGreen,
            QStringLiteral("Headset connected. Ready to start monitoring.")};
    case Case::calibrating:
        return {QStringLiteral("scope"), QStringLiteral("Calibrating"), Color::accentTeal,
            QStringLiteral("Learning your upright position.")};
    case Case::monitoring:
        return {QStringLiteral("waveform"), QStringLiteral("Monitoring"), Color::accentTeal,
            QStringLiteral("Monitoring your posture silently.")};
    case Case::warning:
        return {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Posture check"), Color::cautionOrange,
            QStringLiteral("You have been looking down — sit up when you can.")};
    case Case::paused:
        return {QStringLiteral("pause.circle.fill"), QStringLiteral("Paused"), Color::secondaryLabel,
            QStringLiteral("Monitoring is paused.")};
    // The error case leaves the switch for the return below it, where the help text comes from the
    // state itself instead of being a fixed sentence.
    case Case::error:
        break;
    }
    return {QStringLiteral("exclamationmark.octagon.fill"), QStringLiteral("Unavailable"), Color::secondaryLabel,
        state.errorMessage()};
}

QColor connectionPillFill(const ConnectionPillLook& look, ColorScheme scheme)
{
    return Color::withOpacity(look.color.resolved(scheme), fillOpacity);
}

// The ink is worked out against the translucent fill it is drawn on, so a change to the fill's
// opacity reaches the text and symbol colour as well.
QColor connectionPillInk(const ConnectionPillLook& look, ColorScheme scheme)
{
    return legibleInk(look.color.resolved(scheme), {connectionPillFill(look, scheme)}, scheme);
}

AccessibleText connectionPillAccessibleText(const AppConnectionState& state, const std::optional<QString>& motionSource)
{
    const ConnectionPillLook look = connectionPillLook(state, motionSource);
    return {.name = QStringLiteral("Status"), .value = look.title, .hint = look.help};
}

ConnectionPillLayout connectionPillLayout(const QString& title, bool iconOnly)
{
    const QFontMetricsF symbolMetrics(symbolFont());
    const QFontMetricsF titleMetrics(titleFont());
    // Symbols are drawn at the size of the text beside them.
    const qreal symbolSize = TypeRamp::designSize(TextStyle::caption2);
    // The title's font counts towards the height only when the title is shown, so an icon-only
    // pill can come out lower than the full one.
    const qreal contentHeight = iconOnly ? std::max(symbolSize, symbolMetrics.height())
                                         : std::max({symbolSize, symbolMetrics.height(), titleMetrics.height()});
    const qreal padding = iconOnly ? iconOnlyHorizontalPadding : horizontalPadding;
    // Rounded up to a whole number: a content height of 15.2 gives 15.2 + 8 = 23.2, so 24. The
    // symbol and the title are then centred in the rounded height.
    const qreal height = std::ceil(contentHeight + 2 * verticalPadding);

    ConnectionPillLayout layout;
    layout.symbol = QRectF(padding, (height - symbolSize) / 2, symbolSize, symbolSize);
    // `width` is the right edge of what has been placed so far; the closing padding is added last.
    // With a symbol of 11 and a title of 60 the full pill is 9 + 11 + 5 + 60 + 9 = 94 wide, the
    // icon-only one 6 + 11 + 6 = 23.
    qreal width = padding + symbolSize;
    if (!iconOnly) {
        // Rounding up keeps the rectangle given to drawText at least as wide as the measured text.
        const qreal titleWidth = std::ceil(titleMetrics.horizontalAdvance(title));
        layout.title = QRectF(width + spacing, (height - titleMetrics.height()) / 2, titleWidth, titleMetrics.height());
        width += spacing + titleWidth;
    }
    layout.size = QSizeF(std::ceil(width + padding), height);
    return layout;
}

ConnectionStatusPill::ConnectionStatusPill(const KitEnvironment& kit, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
{
    Accessibility::describe(*this, connectionPillAccessibleText(m_state), QAccessible::StatusBar);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    // The setters do nothing when the value is unchanged, so the tooltip for the initial state has
    // to be set here.
    refresh();
}

void ConnectionStatusPill::setState(const AppConnectionState& state)
{
    if (m_state != state) {
        m_state = state;
        refresh();
    }
}

void ConnectionStatusPill::setIconOnly(bool iconOnly)
{
    if (m_iconOnly != iconOnly) {
        m_iconOnly = iconOnly;
        refresh();
    }
}

void ConnectionStatusPill::setMotionSource(const std::optional<QString>& motionSource)
{
    if (m_motionSource != motionSource) {
        m_motionSource = motionSource;
        refresh();
    }
}

void ConnectionStatusPill::refresh()
{
    const ConnectionPillLook look = connectionPillLook(m_state, m_motionSource);
    setToolTip(plainToolTip(look.help));
    Accessibility::describe(*this, connectionPillAccessibleText(m_state, m_motionSource), QAccessible::StatusBar);
    // The title's width differs from state to state and the size policy is fixed, so the layout
    // has to ask for the size hint again.
    updateGeometry();
    update();
}

QSize ConnectionStatusPill::sizeHint() const
{
    // The motion source can be omitted because it never changes the title.
    return coveringSize(connectionPillLayout(connectionPillLook(m_state).title, m_iconOnly).size);
}

void ConnectionStatusPill::paint(QPainter* painter, const QRect& rect) const
{
    const ConnectionPillLook look = connectionPillLook(m_state);
    const ConnectionPillLayout layout = connectionPillLayout(look.title, m_iconOnly);
    const ColorScheme scheme = Color::schemeOf(palette());
    const QColor color = look.color.resolved(scheme);
    const QColor ink = connectionPillInk(look, scheme);
    // A `rect` taller than the pill centres it vertically; spare width stays on the right.
    const QPointF origin(rect.left(), rect.top() + (rect.height() - layout.size.height()) / 2);
    const QRectF capsule(origin, layout.size);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Half the height as the corner radius makes the ends full half circles.
    const qreal radius = capsule.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    painter->fillPath(shape, connectionPillFill(look, scheme));
    painter->setPen(QPen(Color::withOpacity(color, borderOpacity), 1));
    painter->setBrush(Qt::NoBrush);
    // A pen 1 wide straddles its path, so the outline is drawn half a unit further in to keep the
    // border inside the capsule. The radius shrinks by the same half to stay parallel to the edge.
    const QRectF inside = capsule.adjusted(0.5, 0.5, -0.5, -0.5);
    painter->drawRoundedRect(inside, radius - 0.5, radius - 0.5);

    const qreal dpr = painterPixelRatio(*painter);
    const QRectF symbolRect = layout.symbol.translated(origin);
    painter->drawPixmap(symbolRect.topLeft(), m_kit.symbols().pixmap(look.symbol, symbolRect.width(), ink, dpr));
    if (!m_iconOnly) {
        painter->setFont(titleFont());
        painter->setPen(ink);
        painter->drawText(
            layout.title.translated(origin), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, look.title);
    }
    painter->restore();
}

void ConnectionStatusPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
