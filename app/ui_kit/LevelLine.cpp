/*
 * Shows the level as one row of symbol, title and bar. The model's changed signal leads to
 * refresh, which caches the content, and painting reads only that cache. The size hint and the
 * painting both compute the layout from the cached title, so the space asked for matches what is
 * drawn.
 */
#include "app/ui_kit/LevelLine.h"

#include "app/screen_models/ProgressViewModel.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/KitText.h"
#include "app/ui_kit/XPBar.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

constexpr qreal spacing = 8;
constexpr qreal barWidth = 56;
constexpr qreal barHeight = 4;

QFont titleFont()
{
    return TypeRamp::font(TextStyle::caption2, FontWeight::semibold);
}

} // namespace

LevelLineContent levelLineContent(const ProgressViewModel& model)
{
    const QString title = model.levelTitle();
    const QString xp = model.xpText();
    return {
        .title = title,
        .xpText = xp,
        .fraction = model.snapshot().level.progressToNextLevel(),
        .accessible = {.name = title + QStringLiteral(". ") + xp},
    };
}

// Places the parts left to right, each centred on the tallest. With a symbol 10 wide and a title
// 100 wide, the title runs from 18 to 118, the bar from 126 to 182, and the line is 182 wide.
LevelLineLayout levelLineLayout(const QString& title)
{
    const qreal symbol = TypeRamp::designSize(TextStyle::caption2);
    const QFontMetricsF metrics(titleFont());
    const qreal titleWidth = std::ceil(metrics.horizontalAdvance(title));
    const qreal height = std::ceil(std::max({symbol, metrics.height(), barHeight}));
    const qreal centre = height / 2;
    LevelLineLayout layout;
    layout.symbol = QRectF(0, centre - symbol / 2, symbol, symbol);
    layout.title = QRectF(symbol + spacing, centre - metrics.height() / 2, titleWidth, metrics.height());
    layout.bar = QRectF(layout.title.right() + spacing, centre - barHeight / 2, barWidth, barHeight);
    layout.size = QSizeF(layout.bar.right(), height);
    return layout;
}

LevelLine::LevelLine(const KitEnvironment& kit, const ProgressViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_model(&model)
{
    setObjectName(QStringLiteral("levelLine"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    // The signal reports only later changes, so the first content is fetched by the direct call
    // that follows.
    connect(&model, &ProgressViewModel::changed, this, &LevelLine::refresh);
    refresh();
}

void LevelLine::refresh()
{
    // The pointer becomes null when the model is destroyed; the line then keeps its last content.
    if (!m_model) {
        return;
    }
    m_content = levelLineContent(*m_model);
    setToolTip(plainToolTip(m_content.xpText));
    Accessibility::describe(*this, m_content.accessible, QAccessible::StaticText);
    // A new title can change the size hint, so the parent layout is told. The repaint is requested
    // separately because the fraction can change while the size stays the same.
    updateGeometry();
    update();
}

QSize LevelLine::sizeHint() const
{
    return coveringSize(levelLineLayout(m_content.title).size);
}

void LevelLine::paint(QPainter* painter, const QRect& rect) const
{
    const LevelLineLayout layout = levelLineLayout(m_content.title);
    const QColor teal = Color::accentTeal.resolved(palette());
    const QPointF origin(rect.left(), rect.top() + (rect.height() - layout.size.height()) / 2);

    painter->save();
    painter->translate(origin);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // The pixmap is requested at the painter's own pixel ratio, so the symbol also stays sharp
    // when drawn into a scaled image.
    painter->drawPixmap(layout.symbol.topLeft(),
        m_kit.symbols().pixmap(QStringLiteral("leaf.fill"), layout.symbol.width(), teal, painterPixelRatio(*painter)));
    painter->setFont(titleFont());
    painter->setPen(Color::primaryLabel.resolved(palette()));
    painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_content.title);
    paintXPBar(*painter, layout.bar, m_content.fraction, teal);
    painter->restore();
}

void LevelLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
