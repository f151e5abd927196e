/*
 * Draws a daily goal as a capsule and keeps its accessible text in step. The content is turned
 * into a look (symbol, share, opacities, spoken text), the look and the scheme into colours, and
 * the pill's size into boxes; paint works these out afresh on each call. The widget stores its
 * content and a reference to the kit, so the kit must outlive it. The size hints rest on fonts and
 * fixed measures, not on the content, which lets a content change repaint without a new layout.
 */
#include "app/ui_kit/GoalPill.h"

#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/LegibleInk.h"
#include "app/ui_kit/XPBar.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

constexpr qreal horizontalPadding = 12;
constexpr qreal verticalPadding = 8;
constexpr qreal spacing = 8;
constexpr qreal symbolFrameWidth = 22;
constexpr qreal backgroundOpacity = 0.08;
constexpr qreal doneFillOpacity = 0.26;
constexpr qreal restFillOpacity = 0.18;
constexpr qreal doneBorderOpacity = 0.5;
constexpr qreal restBorderOpacity = 0.25;

QFont titleFont()
{
    return TypeRamp::font(TextStyle::callout, FontWeight::semibold);
}

QFont valueFont()
{
    return TypeRamp::font(TextStyle::caption);
}

// Symbols are drawn at the size of their text style.
qreal symbolSize()
{
    return TypeRamp::designSize(TextStyle::body);
}

qreal textHeight()
{
    return QFontMetricsF(titleFont()).height() + QFontMetricsF(valueFont()).height();
}

} // namespace

// Being done and being full are separate: done content with a progress of 0.4 gets the check mark,
// the stronger opacities and "closed", yet its share stays 0.4 wide. The spoken text then leaves
// the value out, while paint still draws it.
GoalPillLook goalPillLook(const GoalPillContent& content)
{
    return {
        .symbol = content.isDone ? QStringLiteral("checkmark.circle.fill") : content.systemImage,
        .fillFraction = clampedProgress(content.progress),
        .fillOpacity = content.isDone ? doneFillOpacity : restFillOpacity,
        .borderOpacity = content.isDone ? doneBorderOpacity : restBorderOpacity,
        .accessible
        = {.name = content.title + QStringLiteral(": ") + (content.isDone ? QStringLiteral("closed") : content.value)},
    };
}

// The symbol stands beside the text, so the taller one counts, plus 8 above and below. Lines of
// 33.2 together give 49.2, rounded up to 50; up to 30 the minimum holds.
qreal goalPillHeight()
{
    return std::max(goalPillMinimumHeight, std::ceil(std::max(symbolSize(), textHeight()) + 2 * verticalPadding));
}

// Text starts at 12 + 22 + 8 = 42, so a pill 170 wide leaves 116 for it after the right padding;
// below 54 the text width is held at 0 instead of going negative. The symbol is centred in its 22
// wide frame, so its size does not move the text.
GoalPillLayout goalPillLayout(QSizeF size)
{
    const qreal centre = size.height() / 2;
    const qreal symbol = symbolSize();
    const qreal textLeft = horizontalPadding + symbolFrameWidth + spacing;
    const qreal textWidth = std::max(0.0, size.width() - textLeft - horizontalPadding);
    const qreal titleHeight = QFontMetricsF(titleFont()).height();
    const qreal top = centre - textHeight() / 2;
    return {
        .symbol = QRectF(horizontalPadding + (symbolFrameWidth - symbol) / 2, centre - symbol / 2, symbol, symbol),
        .title = QRectF(textLeft, top, textWidth, titleHeight),
        .value = QRectF(textLeft, top + titleHeight, textWidth, QFontMetricsF(valueFont()).height()),
    };
}

GoalPill::GoalPill(const KitEnvironment& kit, GoalPillContent content, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_content(std::move(content))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    Accessibility::describe(*this, goalPillLook(m_content).accessible, QAccessible::StaticText);
}

void GoalPill::setContent(const GoalPillContent& content)
{
    // Equal content causes neither an accessibility update nor a repaint.
    if (m_content == content) {
        return;
    }
    m_content = content;
    Accessibility::describe(*this, goalPillLook(m_content).accessible, QAccessible::StaticText);
    update();
}

QSize GoalPill::sizeHint() const
{
    return minimumSizeHint();
}

QSize GoalPill::minimumSizeHint() const
{
    return coveringSize(QSizeF(goalPillMinimumWidth, goalPillHeight()));
}

GoalPillColors goalPillColors(const GoalPillLook& look, ColorScheme scheme)
{
    const QColor teal = Color::accentTeal.resolved(scheme);
    GoalPillColors colors{.background = Color::withOpacity(teal, backgroundOpacity),
        .fill = Color::withOpacity(teal, look.fillOpacity),
        .title = {},
        .value = {}};
    // Each ink is given both colours, because a line of text can lie partly over the filled share
    // and partly over the bare capsule.
    colors.title = legibleInk(Color::primaryLabel.resolved(scheme), {colors.background, colors.fill}, scheme);
    colors.value = legibleInk(Color::secondaryLabel.resolved(scheme), {colors.background, colors.fill}, scheme);
    return colors;
}

void GoalPill::paint(QPainter* painter, const QRect& rect) const
{
    const GoalPillLook look = goalPillLook(m_content);
    const ColorScheme scheme = Color::schemeOf(palette());
    const QColor teal = Color::accentTeal.resolved(scheme);
    const GoalPillColors colors = goalPillColors(look, scheme);
    const QRectF pill(rect);
    const qreal radius = pill.height() / 2;

    painter->save();
    painter->translate(pill.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QRectF shape(QPointF(0, 0), pill.size());
    QPainterPath capsule;
    capsule.addRoundedRect(shape, radius, radius);
    painter->fillPath(capsule, colors.background);
    // The fill is a plain rectangle clipped by the capsule, so a small share keeps a square end.
    painter->save();
    painter->setClipPath(capsule);
    painter->fillRect(QRectF(0, 0, shape.width() * look.fillFraction, shape.height()), colors.fill);
    // Restoring drops the clip, so the border and text that follow are drawn without it.
    painter->restore();
    painter->setPen(QPen(Color::withOpacity(teal, look.borderOpacity), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    const GoalPillLayout layout = goalPillLayout(shape.size());
    painter->drawPixmap(layout.symbol.topLeft(),
        m_kit.symbols().pixmap(look.symbol, layout.symbol.width(), teal, painterPixelRatio(*painter)));
    const auto line = [painter](const QRectF& box, const QFont& font, const QColor& colour, const QString& text) {
        painter->setFont(font);
        painter->setPen(colour);
        // Cut to the box's width, so a long text ends in an ellipsis rather than running into the
        // padding. The accessible name is built from the uncut texts.
        const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
        painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    };
    line(layout.title, titleFont(), colors.title, m_content.title);
    line(layout.value, valueFont(), colors.value, m_content.value);
    painter->restore();
}

void GoalPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
