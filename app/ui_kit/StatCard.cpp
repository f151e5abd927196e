/*
 * Lays out and draws a metric card with a header line, a value and a caption. One layout function
 * turns content and a width into rectangles and fitted texts, and painting, both size hints and
 * the fitting width all go through it. New content is stored first, then starts the trend's fade,
 * asks for a new geometry if the height changes, and renews the accessible text. Two animations
 * running between 0 and 1 hold the opacity of the hover border and of the trend arrow, and each
 * step repaints the card.
 */
#include "app/ui_kit/StatCard.h"

#include "app/ui_kit/CardView.h"
#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace stelvane {

namespace {

constexpr qreal cornerRadius = 14;
constexpr qreal rowSpacing = 6; // between the header, the value and the caption
constexpr qreal headerSpacing = 5;
constexpr qreal spacerMinimum = 4; // between the title and the trend arrow
constexpr qreal borderWidth = 1;
constexpr qreal borderOpacity = 0.35;
constexpr auto hoverEasing = std::chrono::milliseconds(120);
constexpr auto trendFade = std::chrono::milliseconds(200);
constexpr qreal naturalWidth = 160;
constexpr qreal smallestContentWidth = 40;

QFont titleFont()
{
    return TypeRamp::font(TextStyle::caption, FontWeight::medium);
}

QFont captionFont()
{
    return TypeRamp::font(TextStyle::caption2);
}

// Symbols are drawn at the size of the text they stand in.
qreal symbolSize()
{
    return TypeRamp::designSize(TextStyle::caption);
}

qreal trendSize()
{
    return TypeRamp::designSize(TextStyle::caption2);
}

// The header's width besides the title: the symbol, the spacer and the trend arrow with the
// spacing between them.
qreal headerExtras(const StatCardContent& content)
{
    // Must add up to what statCardLayout takes from the line before the title gets its width, or
    // the fitting width no longer fits. With a symbol of 12 and an arrow of 11 that is 17 + 9 + 16
    // = 42.
    return (content.systemImage ? symbolSize() + headerSpacing : 0) + headerSpacing + spacerMinimum
        + (content.trend ? headerSpacing + trendSize() : 0);
}

// The width `text` takes in `font` at `scale` of its size.
qreal advanceAt(const QString& text, QFont font, qreal scale)
{
    // Scaling goes through the point size, so the font must be sized in points; QFont reports -1
    // for one sized in pixels.
    if (scale != 1) {
        font.setPointSizeF(font.pointSizeF() * scale);
    }
    return QFontMetricsF(font).horizontalAdvance(text);
}

CardStyle cardStyleFor(StatDensity density)
{
    return CardStyle{.padding = statCardPadding(density),
        .cornerRadius = cornerRadius,
        .tint = std::nullopt,
        .elevation = CardElevation::raised};
}

} // namespace

int statCardPadding(StatDensity density)
{
    // There is no default case, so a compiler can warn when a density is added and not handled
    // here. Regular leaves the switch and takes the return at the end, as does the regular or flat
    // case in the functions below.
    switch (density) {
    case StatDensity::compact:
        return 10;
    case StatDensity::prominent:
        return 18;
    case StatDensity::regular:
        break;
    }
    return 14;
}

QFont statCardValueFont(StatDensity density)
{
    switch (density) {
    case StatDensity::compact:
        return TypeRamp::compactNumber();
    case StatDensity::prominent:
        return TypeRamp::largeNumber();
    case StatDensity::regular:
        break;
    }
    return TypeRamp::mediumNumber();
}

QString statTrendSymbol(StatTrend trend)
{
    switch (trend) {
    case StatTrend::up:
        return QStringLiteral("arrow.up.right");
    case StatTrend::down:
        return QStringLiteral("arrow.down.right");
    case StatTrend::flat:
        break;
    }
    return QStringLiteral("minus");
}

QString statTrendSpokenText(StatTrend trend)
{
    switch (trend) {
    case StatTrend::up:
        return QStringLiteral("up from last period");
    case StatTrend::down:
        return QStringLiteral("down from last period");
    case StatTrend::flat:
        break;
    }
    return QStringLiteral("unchanged from last period");
}

AccessibleText statCardAccessibleText(const StatCardContent& content)
{
    // The value always comes first, even when it stands alone. A value of "42" with the caption
    // "today" and a rising trend reads "42, today, up from last period".
    QStringList parts{content.value};
    if (content.caption) {
        parts.append(*content.caption);
    }
    if (content.trend) {
        parts.append(statTrendSpokenText(*content.trend));
    }
    return {.name = content.title, .value = parts.join(QStringLiteral(", "))};
}

// Works from the top down: the frame first, then header, value and caption, with `top` moved past
// each line and its spacing. The heights come from the unshrunk fonts, so a text that is fitted
// smaller leaves the card's height as it was.
StatCardLayout statCardLayout(const StatCardContent& content, qreal width)
{
    const int padding = statCardPadding(content.density);
    const QMargins shadow = cardShadowMargins();
    const QFont valueFont = statCardValueFont(content.density);
    const qreal headerHeight = std::max({QFontMetricsF(titleFont()).height(), symbolSize(), trendSize()});
    const qreal valueHeight = QFontMetricsF(valueFont).height();
    const qreal captionHeight = QFontMetricsF(captionFont()).height();
    const bool captionLine = content.caption || content.density != StatDensity::compact;
    const qreal contentHeight
        = headerHeight + rowSpacing + valueHeight + (captionLine ? rowSpacing + captionHeight : 0);

    StatCardLayout layout;
    // A width that is NaN or infinite counts as 0, which keeps every rectangle below finite.
    const qreal contentWidth
        = std::max<qreal>(std::isfinite(width) ? width : 0, 0) - shadow.left() - shadow.right() - 2 * padding;
    // Too narrow a width leaves a line of 0, and the size is then the frame alone: shadow plus
    // padding. The size hints and statCardFittingWidth pass 0 to learn that frame. With shadow
    // margins of 10 at each side, a regular card gives 20 + 28 = 48.
    const qreal lineWidth = std::max<qreal>(contentWidth, 0);
    layout.size = QSizeF(lineWidth + shadow.left() + shadow.right() + 2 * padding,
        contentHeight + shadow.top() + shadow.bottom() + 2 * padding);
    layout.surface = QRectF(shadow.left(), shadow.top(), lineWidth + 2 * padding, contentHeight + 2 * padding);
    const qreal left = layout.surface.left() + padding;
    const qreal right = left + lineWidth;
    qreal top = layout.surface.top() + padding;

    // Header: [symbol] title, a spacer of at least 4, [trend]; 5 between neighbours.
    const qreal centreY = top + headerHeight / 2;
    qreal titleLeft = left;
    if (content.systemImage) {
        layout.symbol = QRectF(left, centreY - symbolSize() / 2, symbolSize(), symbolSize());
        titleLeft = layout.symbol->right() + headerSpacing;
    }
    // The spacer and its spacing are kept free even without a trend. On a line of 200 with a
    // symbol of 12 and an arrow of 11, the title runs from 17 to 200 - 9 - 16 = 175 and is 158
    // wide.
    qreal titleRight = right - headerSpacing - spacerMinimum;
    if (content.trend) {
        layout.trend = QRectF(right - trendSize(), centreY - trendSize() / 2, trendSize(), trendSize());
        titleRight -= headerSpacing + trendSize();
    }
    // On a very narrow card the right end can fall left of the title's start; the title then gets
    // no width instead of a negative one.
    const qreal titleWidth = std::max<qreal>(titleRight - titleLeft, 0);
    layout.titleText = fitToWidth(content.title, titleFont(), titleWidth, statCardTitleMinimumScale);
    layout.title = QRectF(titleLeft, top, titleWidth, headerHeight);
    top += headerHeight + rowSpacing;

    layout.valueText = fitToWidth(content.value, valueFont, lineWidth, statCardValueMinimumScale);
    layout.value = QRectF(left, top, lineWidth, valueHeight);
    top += valueHeight + rowSpacing;

    if (captionLine) {
        layout.caption = QRectF(left, top, lineWidth, captionHeight);
        // Unlike the title and the value, the caption is not shrunk; it is cut with an ellipsis at
        // its full size.
        layout.captionText = content.caption
            ? QFontMetricsF(captionFont()).elidedText(*content.caption, Qt::ElideRight, lineWidth)
            : QStringLiteral(" ");
    }
    return layout;
}

// The three lines stand below each other, so the widest alone decides. A frame of 48 with a header
// of 127, a value of 90 and a caption of 110 needs 48 + 127 = 175. The result is not rounded to
// whole pixels.
qreal statCardFittingWidth(const StatCardContent& content)
{
    const qreal frame = statCardLayout(content, 0).size.width();
    const qreal header = headerExtras(content) + advanceAt(content.title, titleFont(), statCardTitleMinimumScale);
    const qreal value = advanceAt(content.value, statCardValueFont(content.density), statCardValueMinimumScale);
    const qreal caption = content.caption ? advanceAt(*content.caption, captionFont(), 1) : 0;
    return frame + std::max({header, value, caption});
}

StatCard::StatCard(const KitEnvironment& kit, StatCardContent content, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_content(std::move(content))
    , m_drawnTrend(m_content.trend)
    , m_border(new KitAnimation(&kit.reduceMotion(), this))
    , m_trendOpacity(new KitAnimation(&kit.reduceMotion(), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    // Set before the signal is connected and without easing, so a card created with a trend shows
    // its arrow at full strength from the first paint.
    m_trendOpacity->jumpTo(m_content.trend ? 1 : 0);
    connect(m_border, &KitAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_trendOpacity, &KitAnimation::valueChanged, this, [this](qreal opacity) {
        // Forgets the old arrow only once it is invisible and the content still has no trend. From
        // then on the layout gives the arrow's room back to the title; doing so earlier would
        // shift the title during the fade.
        if (opacity == 0 && !m_content.trend) {
            m_drawnTrend.reset();
        }
        update();
    });
    Accessibility::describe(*this, statCardAccessibleText(m_content), QAccessible::StaticText);
}

StatCard::~StatCard() = default;

void StatCard::setContent(StatCardContent content)
{
    // Setting equal content again costs nothing: no fade, no layout and no new accessible
    // description.
    if (content == m_content) {
        return;
    }
    // Compared before the new content is moved in, as the old density and caption are gone
    // afterwards. Only whether there is a caption counts, since a different text takes the same
    // line.
    const bool heightChanged
        = content.density != m_content.density || content.caption.has_value() != m_content.caption.has_value();
    m_content = std::move(content);
    // Without a new trend the previous one stays here so that there is something to draw while it
    // fades out. A change from up to down swaps the arrow at once.
    if (m_content.trend) {
        m_drawnTrend = m_content.trend;
    }
    m_trendOpacity->animateTo(m_content.trend ? 1 : 0, trendFade, easeOutCurve());
    if (heightChanged) {
        updateGeometry();
    }
    Accessibility::describe(*this, statCardAccessibleText(m_content), QAccessible::StaticText);
    update();
}

qreal StatCard::shownBorderOpacity() const
{
    // The animation runs from 0 to 1 and is scaled here, so halfway through the easing the border
    // is drawn at 0.175.
    return m_border->value() * borderOpacity;
}

qreal StatCard::shownTrendOpacity() const
{
    return m_trendOpacity->value();
}

void StatCard::finishTransition()
{
    m_border->jumpToEnd();
    m_trendOpacity->jumpToEnd();
}

void StatCard::setHovering(bool hovering)
{
    // A repeated state returns early, so it does not start the easing over.
    if (m_hovering == hovering) {
        return;
    }
    m_hovering = hovering;
    m_border->animateTo(hovering ? 1 : 0, hoverEasing, easeOutCurve());
}

void StatCard::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void StatCard::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

QSize StatCard::sizeHint() const
{
    // The content is offered at least the natural width, and the frame is added on top: with a
    // frame of 48, a header of 130 and a value of 90 the hint is 48 + 160 = 208. The caption is
    // left out, so a long one does not widen the card.
    const StatCardLayout layout = statCardLayout(m_content, 0);
    const qreal frame = layout.size.width();
    const qreal header = headerExtras(m_content) + advanceAt(m_content.title, titleFont(), 1);
    const qreal value = advanceAt(m_content.value, statCardValueFont(m_content.density), 1);
    return coveringSize(QSizeF(frame + std::max({header, value, naturalWidth}), layout.size.height()));
}

QSize StatCard::minimumSizeHint() const
{
    // Far less than the texts may need; below their own width they shrink and are then elided.
    const StatCardLayout layout = statCardLayout(m_content, 0);
    return coveringSize(QSizeF(layout.size.width() + smallestContentWidth, layout.size.height()));
}

void StatCard::paint(QPainter* painter, const QRect& rect) const
{
    // A trend fading out keeps its place, so the title does not move under it.
    StatCardContent drawn = m_content;
    drawn.trend = m_drawnTrend;
    const StatCardLayout layout = statCardLayout(drawn, rect.width());
    const QPalette& colours = palette();
    const qreal ratio = painterPixelRatio(*painter);
    const QColor accent = m_content.accent.resolved(colours);

    painter->save();
    // The layout's coordinates start at 0, so the painter moves to the corner of `rect`. Only the
    // width of `rect` enters the layout; a taller one leaves the room below the card empty.
    painter->translate(rect.topLeft());
    painter->drawPixmap(QPoint(0, 0),
        cardPixmap(coveringSize(layout.size), cardStyleFor(m_content.density), Color::schemeOf(colours), ratio));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    // The layout has a symbol rectangle exactly when the content names a symbol, so the
    // dereference below always finds one. The same holds for the trend rectangle and m_drawnTrend.
    if (layout.symbol) {
        painter->drawPixmap(layout.symbol->topLeft(),
            m_kit.symbols().pixmap(*m_content.systemImage, layout.symbol->width(), accent, ratio));
    }
    // The font comes from the fitted text, not from titleFont, because the text was measured for
    // the size it was shrunk to.
    painter->setFont(layout.titleText.font);
    painter->setPen(Color::secondaryLabel.resolved(colours));
    painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.titleText.text);
    if (layout.trend && shownTrendOpacity() > 0) {
        painter->setOpacity(shownTrendOpacity());
        painter->drawPixmap(layout.trend->topLeft(),
            m_kit.symbols().pixmap(
                statTrendSymbol(*m_drawnTrend), layout.trend->width(), Color::tertiaryLabel.resolved(colours), ratio));
        painter->setOpacity(1);
    }

    painter->setFont(layout.valueText.font);
    painter->setPen(Color::primaryLabel.resolved(colours));
    painter->drawText(layout.value, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.valueText.text);
    if (layout.caption) {
        painter->setFont(captionFont());
        painter->setPen(Color::secondaryLabel.resolved(colours));
        painter->drawText(*layout.caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.captionText);
    }

    const qreal border = shownBorderOpacity();
    if (border > 0) {
        // Stroked inside the edge: the line's outer side lies on the surface's.
        const qreal inset = borderWidth / 2;
        QPainterPath outline;
        // The inset is 0.5, so the radius becomes 13.5 and the stroke's outer side follows the
        // surface's corner of 14.
        outline.addRoundedRect(
            layout.surface.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
        painter->strokePath(outline, QPen(Color::withOpacity(accent, border), borderWidth));
    }
    painter->restore();
}

void StatCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
