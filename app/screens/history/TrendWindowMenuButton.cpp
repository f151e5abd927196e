/*
 * Shows the chart's current day window as a label with a chevron and opens a popup for choosing
 * another. The constructor builds the menu once and turns each pick into a signal; a pick changes
 * nothing here by itself. The owner answers with setWindow(), which stores the choice and then
 * brings label, accessible value, checkmarks and size into line with it. sizeHint() and paint()
 * measure with the same font and chevron constants, so a change to one belongs in the other.
 */
#include "app/screens/history/TrendWindowMenuButton.h"

#include "app/screens/history/TrendCardTexts.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/KitText.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace stelvane {

namespace {

constexpr qreal chevronSize = 9;
constexpr qreal chevronGap = 4;
constexpr qreal verticalPadding = 2;
constexpr qreal checkmarkSize = 14;

QFont labelFont()
{
    return TypeRamp::font(TextStyle::body);
}

QString helpText()
{
    return QStringLiteral("Choose how many days the chart covers");
}

} // namespace

// The kit is kept by reference and must outlive the button. The menu is a child of the button and
// is deleted with it.
TrendWindowMenuButton::TrendWindowMenuButton(const KitEnvironment& kit, QWidget* parent)
    : QAbstractButton(parent)
    , m_kit(kit)
    , m_menu(new QMenu(this))
{
    Accessibility::describe(
        *this, {.name = QStringLiteral("Range"), .value = {}, .hint = helpText()}, QAccessible::ButtonMenu);
    setToolTip(plainToolTip(helpText()));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);

    // m_presets has three slots and updateMarks() walks it side by side with trendWindowPresets,
    // so the two must keep the same length and order.
    for (std::size_t index = 0; index < trendWindowPresets.size(); ++index) {
        const int days = trendWindowPresets[index];
        m_presets[index] = m_menu->addAction(trendWindowTitle(days));
        // The day count is captured by value, since the loop's variable is gone by the time the
        // item is picked.
        connect(m_presets[index], &QAction::triggered, this, [this, days] { Q_EMIT presetChosen(days); });
    }
    m_menu->addSeparator();
    m_customRange = m_menu->addAction(QStringLiteral("Custom range\u2026"));
    connect(m_customRange, &QAction::triggered, this, &TrendWindowMenuButton::customRangeChosen);
    connect(this, &QAbstractButton::clicked, this, &TrendWindowMenuButton::showMenu);
}

TrendWindowMenuButton::~TrendWindowMenuButton() = default;

void TrendWindowMenuButton::setWindow(bool isCustomRange, int windowDays)
{
    // The empty-text test lets the first call through even with false and 0, the values the fields
    // start with; without it such a call would leave the button unlabelled.
    if (isCustomRange == m_isCustomRange && windowDays == m_windowDays && !text().isEmpty()) {
        return;
    }
    m_isCustomRange = isCustomRange;
    m_windowDays = windowDays;
    const QString label = trendWindowMenuLabel(isCustomRange, windowDays);
    setText(label);
    Accessibility::describe(
        *this, {.name = QStringLiteral("Range"), .value = label, .hint = helpText()}, QAccessible::ButtonMenu);
    // Reads the two fields just stored, so it has to follow their assignment.
    updateMarks();
    updateGeometry();
    update();
}

void TrendWindowMenuButton::showMenu()
{
    // popup() returns at once; the pick arrives later through the actions' triggered signals.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

QSize TrendWindowMenuButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // A label 40 wide needs 40 + 4 + 9 = 53 and is raised to 70; one 80 wide gives 93.
    const qreal label
        = std::max<qreal>(metrics.horizontalAdvance(text()) + chevronGap + chevronSize, minimumLabelWidth);
    return coveringSize(QSizeF(label, metrics.height() + 2 * verticalPadding));
}

void TrendWindowMenuButton::paint(QPainter* painter, const QRect& rect) const
{
    const QPalette& colours = palette();
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const QColor ink = Color::withOpacity(Color::primaryLabel.resolved(colours), isDown() ? 0.6 : 1.0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The label and its chevron sit at the trailing end, as the header's last item.
    const qreal textWidth = metrics.horizontalAdvance(text());
    // QRect::right() is the last pixel inside, so one is added to get the edge: a rect 93 wide
    // from 0 ends at 93, the chevron starts at 84 and the text ends at 80.
    const qreal right = rect.right() + 1;
    // center() is in whole pixels, hence the half added: at a height of 21 it gives 10, and the
    // chevron spans 6 to 15 around the true middle, 10.5.
    const QRectF chevron(right - chevronSize, rect.center().y() - chevronSize / 2 + 0.5, chevronSize, chevronSize);
    const QRectF label(chevron.left() - chevronGap - textWidth, rect.top(), textWidth, rect.height());
    painter->setFont(font);
    painter->setPen(ink);
    painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    m_kit.symbols().paint(*painter, chevron, QStringLiteral("chevron.down"),
        Color::withOpacity(Color::secondaryLabel.resolved(colours), isDown() ? 0.6 : 1.0));
    if (hasFocus()) {
        // Half of a 2-wide pen falls outside its path, so the inset of 1 keeps the focus ring
        // within the rect.
        painter->setPen(QPen(colours.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 5, 5);
    }
    painter->restore();
}

void TrendWindowMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

void TrendWindowMenuButton::changeEvent(QEvent* event)
{
    // The marks are pixmaps with their colour already in them, so a new palette means rendering
    // them again.
    if (event->type() == QEvent::PaletteChange) {
        updateMarks();
    }
    QAbstractButton::changeEvent(event);
}

void TrendWindowMenuButton::updateMarks()
{
    const QIcon mark(m_kit.symbols().pixmap(
        QStringLiteral("checkmark"), checkmarkSize, Color::primaryLabel.resolved(palette()), devicePixelRatioF()));
    for (std::size_t index = 0; index < m_presets.size(); ++index) {
        // The empty icon matters as much as the mark: it removes the check from the item chosen
        // before.
        m_presets[index]->setIcon(
            trendPresetChecked(trendWindowPresets[index], m_isCustomRange, m_windowDays) ? mark : QIcon());
    }
    m_customRange->setIcon(m_isCustomRange ? mark : QIcon());
}

} // namespace stelvane
