/*
 * Lays out and paints a centred symbol, title and wrapped description for a screen with nothing to
 * show. contentUnavailableLayout computes the geometry from the content, a width and a style; the
 * size hints, heightForWidth and paint all call it, so what is measured matches what is drawn. The
 * content is set at construction and has no setter, so the accessible text is described once,
 * there.
 */
#include "app/ui_kit/ContentUnavailableView.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace stelvane {

namespace {

// Narrower boxes still lay out, one word a line.
constexpr qreal minimumTextWidth = 120;

QFont titleFont(const ContentUnavailableStyle& style)
{
    return TypeRamp::font(style.titleStyle, style.titleWeight);
}

QFont descriptionFont(const ContentUnavailableStyle& style)
{
    return TypeRamp::font(style.descriptionStyle);
}

} // namespace

ContentUnavailableLayout contentUnavailableLayout(
    const ContentUnavailableContent& content, qreal width, const ContentUnavailableStyle& style)
{
    const qreal margin = style.margin;
    // The floor wins over a narrow offer: with the default margin of 20, a width of 100 would
    // leave 60, so the text gets 120 and the box becomes 160, wider than asked. Callers must
    // therefore take the box width from layout.size.
    qreal textWidth = std::max(width - 2 * margin, minimumTextWidth);
    if (style.maximumTextWidth) {
        // The cap is floored as well: a maximum of 80 still gives 120.
        textWidth = std::min(textWidth, std::max(*style.maximumTextWidth, minimumTextWidth));
    }
    const qreal boxWidth = textWidth + 2 * margin;
    ContentUnavailableLayout layout;
    layout.symbol = QRectF((boxWidth - style.symbolSize) / 2, 0, style.symbolSize, style.symbolSize);

    const QFontMetricsF titleMetrics(titleFont(style));
    // Rounded up so that the rectangle is not a fraction narrower than its text, which would make
    // paint() elide a title that fits. A title wider than the text column is held to it here and
    // elided there.
    const qreal titleWidth = std::min(textWidth, std::ceil(titleMetrics.horizontalAdvance(content.title)));
    layout.title = QRectF(
        (boxWidth - titleWidth) / 2, layout.symbol.bottom() + style.symbolGap, titleWidth, titleMetrics.height());

    // Without a description the box ends at the title, with no trailing gap.
    qreal bottom = layout.title.bottom();
    if (!content.description.isEmpty()) {
        layout.descriptionText = WrappedText(content.description, descriptionFont(style), textWidth, Qt::AlignHCenter);
        layout.description
            = QRectF(margin, bottom + style.titleGap, textWidth, std::ceil(layout.descriptionText.size().height()));
        bottom = layout.description.bottom();
    }
    layout.size = QSizeF(boxWidth, bottom);
    return layout;
}

ContentUnavailableView::ContentUnavailableView(
    const KitEnvironment& kit, ContentUnavailableContent content, QWidget* parent)
    : ContentUnavailableView(kit, std::move(content), ContentUnavailableStyle{}, parent)
{
}

ContentUnavailableView::ContentUnavailableView(
    const KitEnvironment& kit, ContentUnavailableContent content, ContentUnavailableStyle style, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_content(std::move(content))
    , m_style(style)
{
    Accessibility::describe(
        *this, {.name = m_content.title, .value = {}, .hint = m_content.description}, QAccessible::StaticText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize ContentUnavailableView::sizeHint() const
{
    // Wide enough for the title on one line, and the description in a few.
    const qreal titleWidth = QFontMetricsF(titleFont(m_style)).horizontalAdvance(m_content.title);
    // At the default margin, 320 leaves the description 280 to wrap in; a long title widens the
    // box further.
    const qreal width = std::max(titleWidth + 2 * m_style.margin, 320.0);
    return coveringSize(contentUnavailableLayout(m_content, width, m_style).size);
}

QSize ContentUnavailableView::minimumSizeHint() const
{
    // A width of zero makes the layout fall back to its minimum text width, which gives the
    // narrowest box it can produce.
    return coveringSize(contentUnavailableLayout(m_content, 0, m_style).size);
}

int ContentUnavailableView::heightForWidth(int width) const
{
    return coveringPixels(contentUnavailableLayout(m_content, width, m_style).size.height());
}

void ContentUnavailableView::paint(QPainter* painter, const QRect& rect) const
{
    const ContentUnavailableLayout layout = contentUnavailableLayout(m_content, rect.width(), m_style);
    // The left offset may go negative, which keeps a box wider than `rect` centred. The top offset
    // stops at zero, so a group that is too tall keeps its symbol in view and overflows at the
    // bottom.
    const QPointF origin(rect.left() + (rect.width() - layout.size.width()) / 2,
        rect.top() + std::max<qreal>(0, (rect.height() - layout.size.height()) / 2));
    const QColor secondary = Color::secondaryLabel.resolved(palette());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    m_kit.symbols().paint(*painter, layout.symbol.translated(origin), m_content.symbol, secondary);
    const QFont shownTitleFont = titleFont(m_style);
    painter->setFont(shownTitleFont);
    painter->setPen(Color::primaryLabel.resolved(palette()));
    const QRectF title = layout.title.translated(origin);
    painter->drawText(title, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(shownTitleFont).elidedText(m_content.title, Qt::ElideRight, title.width()));
    painter->setPen(secondary);
    layout.descriptionText.draw(*painter, layout.description.translated(origin).topLeft());
    painter->restore();
}

void ContentUnavailableView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
