/*
 * Shared building blocks for day cards: the hour spacing of a time axis, a title with a caption, a
 * wrapping text block, a vertical column and a hairline divider. The text widgets wrap afresh from
 * the current width both when asked for a height and when painting, so the two agree without a
 * cached layout. Their minimum size is one line high and zero wide, which leaves the real height
 * to heightForWidth.
 */
#include "app/ui_kit/DayChartParts.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitGeometry.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

constexpr qreal headerSpacing = 8;
constexpr qreal captionMinimumBeside = 120;
constexpr qreal stackedCaptionGap = 2;

QFont titleFont()
{
    return TypeRamp::font(TextStyle::headline);
}

QFont captionFont()
{
    return TypeRamp::font(TextStyle::caption);
}

} // namespace

int dayAxisHourStep(qreal width, int unmeasuredStep)
{
    // Written as a negation so that NaN also takes this path, along with zero and negative widths.
    if (!(width > 0)) {
        return unmeasuredStep;
    }
    if (width >= 860) {
        return 2;
    }
    if (width >= 520) {
        return 3;
    }
    // A width of 400, for instance, gives a step of 6 and thus ticks at 0, 6, 12 and 18.
    return width >= 300 ? 6 : 12;
}

std::vector<int> dayAxisTickHours(int step)
{
    std::vector<int> hours;
    // The test on `step` ends the loop at once for zero or a negative step, which would otherwise
    // not reach 24. Hour 24 itself gets no tick.
    for (int hour = 0; step > 0 && hour < 24; hour += step) {
        hours.push_back(hour);
    }
    return hours;
}

DayCardHeader::DayCardHeader(QString title, QString caption, Speech speech, QWidget* parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_caption(std::move(caption))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (speech == Speech::spoken) {
        Accessibility::describe(*this, {m_title + QStringLiteral(", ") + m_caption, {}, {}}, QAccessible::StaticText);
    } else {
        // Left out of the accessibility tree: the chart below speaks for it.
        Accessibility::setHidden(*this);
    }
}

DayCardHeader::Layout DayCardHeader::layoutFor(qreal width) const
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF caption(captionFont());
    const qreal titleWidth = title.horizontalAdvance(m_title);
    // What is left for the caption next to the title. With a title 100 wide, a width of 300 leaves
    // 192 and the caption wraps there; a width of 200 leaves 92, under the minimum of 120, so the
    // caption goes below.
    const qreal beside = width - titleWidth - headerSpacing;
    Layout layout;
    if (beside >= captionMinimumBeside) {
        // The larger ascent sets a common baseline for the first lines. With ascents of 14 and 10
        // the title starts at 0 and the caption at 4.
        const qreal baseline = std::max(title.ascent(), caption.ascent());
        layout.title = QPointF(0, baseline - title.ascent());
        layout.caption = QPointF(titleWidth + headerSpacing, baseline - caption.ascent());
        layout.captionText = WrappedText(m_caption, captionFont(), beside);
    } else {
        layout.caption = QPointF(0, title.height() + stackedCaptionGap);
        // Keeps the wrap width positive before the widget has been given a size.
        layout.captionText = WrappedText(m_caption, captionFont(), std::max(width, 1.0));
    }
    // Beside the title, a wrapped caption can reach lower than the title or stay above its bottom,
    // so the taller of the two decides.
    layout.height
        = std::max(layout.title.y() + title.height(), layout.caption.y() + layout.captionText.size().height());
    return layout;
}

int DayCardHeader::heightForWidth(int width) const
{
    return coveringPixels(layoutFor(width).height);
}

QSize DayCardHeader::sizeHint() const
{
    // Title and caption side by side on one line.
    const int natural = coveringPixels(QFontMetricsF(titleFont()).horizontalAdvance(m_title) + headerSpacing
        + std::max(captionMinimumBeside, QFontMetricsF(captionFont()).horizontalAdvance(m_caption)) + 4);
    return QSize(natural, heightForWidth(natural));
}

QSize DayCardHeader::minimumSizeHint() const
{
    // The height follows the width; the least is the title's line.
    return QSize(0, coveringPixels(QFontMetricsF(titleFont()).height()));
}

void DayCardHeader::paintEvent(QPaintEvent*)
{
    const Layout layout = layoutFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF title(titleFont());
    painter.setFont(titleFont());
    painter.setPen(Color::primaryLabel.resolved(palette()));
    // drawText at a point expects the baseline, hence the added ascent; the caption is drawn from
    // its top left.
    painter.drawText(QPointF(layout.title.x(), layout.title.y() + title.ascent()), m_title);
    painter.setPen(Color::secondaryLabel.resolved(palette()));
    layout.captionText.draw(painter, layout.caption);
}

KitTextBlock::KitTextBlock(QString text, QFont font, DynamicColor color, QWidget* parent)
    : KitTextBlock(std::move(text), std::move(font), color, Qt::AlignLeft, parent)
{
}

KitTextBlock::KitTextBlock(QString text, QFont font, DynamicColor color, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_font(std::move(font))
    , m_color(color)
    , m_alignment(alignment)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Accessibility::describe(*this, {m_text, {}, {}}, QAccessible::StaticText);
}

void KitTextBlock::setText(const QString& text)
{
    if (m_text == text) {
        return;
    }
    m_text = text;
    Accessibility::describe(*this, {m_text, {}, {}}, QAccessible::StaticText);
    // New text may wrap to another number of lines, so the layout has to ask for the height again.
    // Opacity and colour leave the size alone, and their setters just repaint.
    updateGeometry();
    update();
}

void KitTextBlock::setOpacity(qreal opacity)
{
    if (m_opacity != opacity) {
        m_opacity = opacity;
        update();
    }
}

void KitTextBlock::setColor(DynamicColor color)
{
    if (m_color != color) {
        m_color = color;
        update();
    }
}

int KitTextBlock::heightForWidth(int width) const
{
    // A layout asks at the width it offers, and then gives no more than the maximum width.
    return coveringPixels(
        WrappedText(m_text, m_font, std::clamp(width, 1, std::max(maximumWidth(), 1))).size().height());
}

QSize KitTextBlock::sizeHint() const
{
    // All on one line.
    const int natural = coveringPixels(QFontMetricsF(m_font).horizontalAdvance(m_text) + 4);
    return QSize(natural, heightForWidth(natural));
}

QSize KitTextBlock::minimumSizeHint() const
{
    // The height follows the width; the least is one line.
    return QSize(0, coveringPixels(QFontMetricsF(m_font).height()));
}

void KitTextBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(m_color.resolved(palette()));
    // Wraps at the width actually given, which a layout may have made smaller or larger than the
    // natural one.
    WrappedText(m_text, m_font, std::max(width(), 1), m_alignment).draw(painter, QPointF(0, 0));
}

DayCardColumn::DayCardColumn(int spacing, const std::vector<QWidget*>& children)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    // Stops the layout from imposing its own minimum size on the column, which would defeat the
    // zero height that minimumSizeHint() reports.
    stack->setSizeConstraint(QLayout::SetNoConstraint);
    for (QWidget* child : children) {
        // Adding a child also makes the column its parent; the order in `children` is the order
        // from top to bottom.
        stack->addWidget(child);
    }
}

QSize DayCardColumn::minimumSizeHint() const
{
    // Keeps the width the children need but gives up the height, so a parent can make the column
    // shorter than its content.
    return QSize(QWidget::minimumSizeHint().width(), 0);
}

KitDivider::KitDivider(qreal opacity, QWidget* parent)
    : QWidget(parent)
    , m_opacity(opacity)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KitDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::withOpacity(Color::separator.resolved(palette()), m_opacity));
}

} // namespace stelvane
