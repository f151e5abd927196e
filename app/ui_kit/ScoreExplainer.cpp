/*
 * Shows how the posture score is read: a heading, a paragraph and one row for each score band, in
 * a popup opened by a link-style button. scoreExplainerLayout computes all positions from a width
 * alone, and ScoreExplainer uses it for its height, its accessible regions and its painting, so
 * the three agree. The bands, layout rows, wrapped meanings and regions are matched by index and
 * must keep the same order. ScoreExplainerButton creates a new popup for each showing and reads
 * its presented state from that popup.
 */
#include "app/ui_kit/ScoreExplainer.h"

#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "shared/ScoreBand.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace stelvane {

namespace {

constexpr qreal sectionSpacing = 12;
constexpr qreal rowSpacing = 4;
constexpr qreal rowItemSpacing = 8;
constexpr qreal dotSize = 8;
constexpr qreal linkSymbolSpacing = 4;

QFont titleFont()
{
    return TypeRamp::font(TextStyle::headline);
}

QFont paragraphFont()
{
    return TypeRamp::font(TextStyle::callout);
}

QFont rangeFont()
{
    return TypeRamp::font(TextStyle::caption, FontWeight::semibold);
}

QFont meaningFont()
{
    return TypeRamp::font(TextStyle::caption);
}

QFont linkFont()
{
    return TypeRamp::font(TextStyle::callout);
}

QString linkTitle()
{
    // The link carries the same words as the heading it opens, so the two cannot drift apart.
    return scoreExplainerTitle();
}

} // namespace

std::vector<ScoreExplainerBand> scoreExplainerBands()
{
    // The percentages are plain text, not computed from ScoreBand, which here only picks the dot's
    // colour. This order is also the order of the rows on screen.
    return {
        {QStringLiteral("80% and up"), QStringLiteral("Mostly upright"), scoreBandColor(ScoreBand::good)},
        {QStringLiteral("55\u201379%"), QStringLiteral("Finding your balance"), scoreBandColor(ScoreBand::fair)},
        {QStringLiteral("Under 55%"), QStringLiteral("Lots of looking down \u2014 a reset helps"),
            scoreBandColor(ScoreBand::low)},
    };
}

QString scoreExplainerTitle()
{
    return QStringLiteral("How your score works");
}

QString scoreExplainerParagraph()
{
    return QStringLiteral(
        "Your score is the share of monitored time your head stayed near the upright position you calibrated. "
        "88% means 88 of every 100 monitored minutes were upright. It measures balance, not effort, so a short "
        "session counts as much as a long one.");
}

AccessibleText scoreExplainerRowText(const ScoreExplainerBand& band)
{
    // One call with both arguments replaces the markers in a single pass, so percent signs inside
    // the range are not scanned as markers. The first row reads "80% and up, Mostly upright".
    return {.name = QStringLiteral("%1, %2").arg(band.range, band.meaning)};
}

ScoreExplainerLayout scoreExplainerLayout(qreal width)
{
    const qreal column = std::max<qreal>(width, 0);
    ScoreExplainerLayout layout;
    const QFontMetricsF title(titleFont());
    layout.title = QRectF(0, 0, column, title.height());
    // From here on, top is the running y position where the next block starts. QRectF's bottom is
    // exactly top plus height, so the blocks do not overlap.
    qreal top = layout.title.bottom() + sectionSpacing;

    layout.paragraphText = WrappedText(scoreExplainerParagraph(), paragraphFont(), column);
    layout.paragraph = QRectF(QPointF(0, top), layout.paragraphText.size());
    top = layout.paragraph.bottom() + sectionSpacing;

    const QFontMetricsF range(rangeFont());
    bool first = true;
    for (const ScoreExplainerBand& band : scoreExplainerBands()) {
        if (!first) {
            top += rowSpacing;
        }
        first = false;
        // Dot, range and meaning follow each other 8 apart; the meaning wraps in what is left.
        const qreal rangeWidth = std::ceil(range.horizontalAdvance(band.range));
        // With a range 60 wide, the meaning starts at 8 + 8 + 60 + 8 = 84, which leaves it 216 of
        // a column of 300. Each row uses its own range width, so the meanings do not line up with
        // each other.
        const qreal meaningLeft = dotSize + rowItemSpacing + rangeWidth + rowItemSpacing;
        WrappedText meaning(band.meaning, meaningFont(), std::max<qreal>(column - meaningLeft, 0));
        // The tallest part sets the row's height and the others are centred in it: in a row 32
        // high, the dot of 8 starts 12 below the top.
        const qreal height = std::max({dotSize, range.height(), meaning.size().height()});
        ScoreExplainerLayout::Row row;
        row.bounds = QRectF(0, top, column, height);
        row.dot = QRectF(0, top + (height - dotSize) / 2, dotSize, dotSize);
        row.range = QRectF(dotSize + rowItemSpacing, top + (height - range.height()) / 2, rangeWidth, range.height());
        row.meaning = QRectF(QPointF(meaningLeft, top + (height - meaning.size().height()) / 2),
            QSizeF(std::max<qreal>(column - meaningLeft, 0), meaning.size().height()));
        layout.rows.push_back(row);
        // Moved only now, after the row has taken the meaning's size. Both lists grow together, so
        // one index serves both.
        layout.meaningTexts.push_back(std::move(meaning));
        top += height;
    }
    layout.size = QSizeF(column, top);
    return layout;
}

ScoreExplainer::ScoreExplainer(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells a parent layout to ask heightForWidth, because a narrower column wraps into more
    // lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The text is painted rather than built from labels, so these regions offer it to assistive
    // tools. resizeEvent counts on the order: the title at 0, the paragraph at 1, the bands from 2
    // on.
    m_regions.push_back(new AccessibleRegion({.name = scoreExplainerTitle()}, QAccessible::Heading, this));
    m_regions.push_back(new AccessibleRegion({.name = scoreExplainerParagraph()}, QAccessible::StaticText, this));
    for (const ScoreExplainerBand& band : scoreExplainerBands()) {
        m_regions.push_back(new AccessibleRegion(scoreExplainerRowText(band), QAccessible::StaticText, this));
    }
}

int ScoreExplainer::heightForWidth(int width) const
{
    return coveringPixels(scoreExplainerLayout(width).size.height());
}

QSize ScoreExplainer::sizeHint() const
{
    const int width = scoreExplainerPopupWidth - 2 * scoreExplainerPopupPadding;
    // The width left inside the popup's padding, so the hint matches the column the popup gives
    // this widget.
    return QSize(width, heightForWidth(width));
}

void ScoreExplainer::resizeEvent(QResizeEvent*)
{
    const ScoreExplainerLayout layout = scoreExplainerLayout(width());
    // toAlignedRect takes the smallest whole-pixel rectangle around the fractional one, so no part
    // of the text falls outside its region.
    m_regions[0]->setGeometry(layout.title.toAlignedRect());
    m_regions[1]->setGeometry(layout.paragraph.toAlignedRect());
    for (std::size_t index = 0; index < layout.rows.size(); ++index) {
        m_regions[index + 2]->setGeometry(layout.rows[index].bounds.toAlignedRect());
    }
}

void ScoreExplainer::paint(QPainter* painter, const QRect& rect) const
{
    const ScoreExplainerLayout layout = scoreExplainerLayout(rect.width());
    const QPalette& colours = palette();
    const QColor primary = Color::primaryLabel.resolved(colours);
    const QColor secondary = Color::secondaryLabel.resolved(colours);

    painter->save();
    // The layout starts at 0, 0, so the painter is moved to where the caller wants the content.
    painter->translate(rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(titleFont());
    painter->setPen(primary);
    painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(titleFont()).elidedText(scoreExplainerTitle(), Qt::ElideRight, layout.title.width()));

    painter->setPen(secondary);
    layout.paragraphText.draw(*painter, layout.paragraph.topLeft());

    const std::vector<ScoreExplainerBand> bands = scoreExplainerBands();
    for (std::size_t index = 0; index < bands.size(); ++index) {
        // The layout built its rows from the same scoreExplainerBands list, so there is a row and
        // a wrapped meaning for every index.
        const ScoreExplainerLayout::Row& row = layout.rows[index];
        // Keeps an outline off the dot. The pen has to be set again before the range, since text
        // drawn without a pen does not show.
        painter->setPen(Qt::NoPen);
        painter->setBrush(bands[index].color.resolved(colours));
        painter->drawEllipse(row.dot);
        painter->setFont(rangeFont());
        painter->setPen(primary);
        painter->drawText(row.range, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, bands[index].range);
        painter->setPen(secondary);
        layout.meaningTexts[index].draw(*painter, row.meaning.topLeft());
    }
    painter->restore();
}

void ScoreExplainer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

ScoreExplainerPopup::ScoreExplainerPopup(QWidget* anchor)
    : KitPopup(anchor)
    , m_explainer(new ScoreExplainer(this))
{
    // Closing also deletes the popup, but through the event loop, so for a short while it can be
    // hidden and still exist.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(
        scoreExplainerPopupPadding, scoreExplainerPopupPadding, scoreExplainerPopupPadding, scoreExplainerPopupPadding);
    layout->addWidget(m_explainer);
    const int column = scoreExplainerPopupWidth - 2 * scoreExplainerPopupPadding;
    // The height follows the text: top-level windows do not ask heightForWidth themselves.
    setFixedSize(scoreExplainerPopupWidth, m_explainer->heightForWidth(column) + 2 * scoreExplainerPopupPadding);
}

ScoreExplainerButton::ScoreExplainerButton(const KitEnvironment& kit, QWidget* parent)
    : QAbstractButton(parent)
    , m_kit(kit)
{
    setCursor(Qt::PointingHandCursor);
    // Focus comes by keyboard only, so a mouse click does not leave the focus ring on the link.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    Accessibility::describe(*this,
        {.name = linkTitle(), .hint = QStringLiteral("Explains what the posture score measures")}, QAccessible::Link);
    connect(this, &QAbstractButton::clicked, this, [this] { setPresented(!isPresented()); });
}

ScoreExplainerButton::~ScoreExplainerButton()
{
    if (m_popup) {
        // Cuts the connection first, so that nothing the popup signals while it is deleted reaches
        // a button that is itself being destroyed.
        m_popup->disconnect(this);
        delete m_popup.data();
    }
}

bool ScoreExplainerButton::isPresented() const
{
    // Asks the popup itself instead of keeping a flag, so a popup closed by other means needs no
    // extra bookkeeping.
    return m_popup && m_popup->isVisible();
}

ScoreExplainerPopup* ScoreExplainerButton::popup() const
{
    return isPresented() ? m_popup.data() : nullptr;
}

void ScoreExplainerButton::setPresented(bool presented)
{
    if (presented == isPresented()) {
        return;
    }
    if (!presented) {
        // The popup exists here, because the early return leaves only the case where it is
        // visible. presentedChanged(false) is not sent from this branch but by the dismissed
        // connection made below.
        m_popup->close();
        return;
    }
    if (m_popup) {
        // Hidden but not yet deleted.
        m_popup->disconnect(this);
        // Disconnected first, so the old popup can no longer report a dismissal while its
        // successor is showing.
        m_popup->deleteLater();
    }
    auto* popup = new ScoreExplainerPopup(this);
    // The explainer resolves its colours from its palette, so the popup is given the button's own
    // to match its surroundings.
    popup->setPalette(palette());
    m_popup = popup;
    // However the popup goes (this button, a click outside, Escape), the state follows.
    connect(popup, &ScoreExplainerPopup::dismissed, this, [this] { Q_EMIT presentedChanged(false); });
    popup->showBelowAnchor();
    // Sent after the popup is shown, so that a listener asking isPresented sees the new state.
    Q_EMIT presentedChanged(true);
}

QSize ScoreExplainerButton::sizeHint() const
{
    const QFontMetricsF metrics(linkFont());
    const qreal symbol = TypeRamp::designSize(TextStyle::callout);
    // The extra 2 is one pixel on each side, the same inset that paint takes off before it places
    // the symbol and title; the focus ring is drawn in that margin.
    return coveringSize(QSizeF(symbol + linkSymbolSpacing + metrics.horizontalAdvance(linkTitle()) + 2,
        std::max(symbol, metrics.height()) + 2));
}

void ScoreExplainerButton::paint(QPainter* painter, const QRect& rect) const
{
    const QColor teal = Color::accentTeal.resolved(palette());
    const QFontMetricsF metrics(linkFont());
    const qreal symbol = TypeRamp::designSize(TextStyle::callout);
    const QRectF inner = QRectF(rect).adjusted(1, 1, -1, -1);
    const QRectF symbolRect(inner.left(), inner.center().y() - symbol / 2, symbol, symbol);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(isDown() ? 0.7 : 1.0);
    painter->drawPixmap(symbolRect.topLeft(),
        m_kit.symbols().pixmap(QStringLiteral("info.circle"), symbol, teal, painterPixelRatio(*painter)));
    painter->setFont(linkFont());
    painter->setPen(teal);
    // The title gets all the width right of the symbol and is elided when the button is narrower
    // than its size hint.
    const QRectF title(symbolRect.right() + linkSymbolSpacing, inner.top(),
        inner.right() - symbolRect.right() - linkSymbolSpacing, inner.height());
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        metrics.elidedText(linkTitle(), Qt::ElideRight, title.width()));
    if (hasFocus()) {
        // Back to full opacity, so the focus ring does not dim with the content while the link is
        // pressed.
        painter->setOpacity(1);
        painter->setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    painter->restore();
}

void ScoreExplainerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
