/*
 * Shows one day of the month grid from a HistoryCalendarCellState. Free functions derive density,
 * height, fill, border, inks and texts from plain values, and the cell puts them together.
 * setState applies what affects size, input, accessibility and shape, while paintFace reads the
 * stored state again for the texts and their colours. The look and the inks take the fill from the
 * same function, so text is made legible against the colour that lies behind it.
 */
#include "app/screens/history/HistoryCalendarCell.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitText.h"
#include "app/ui_kit/LegibleInk.h"
#include "shared/ScoreBand.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

namespace stelvane {

namespace {

constexpr qreal regularFrom = 104;
constexpr int regularHeight = 62;
constexpr int compactHeight = 42;
constexpr int columns = 7;
constexpr qreal horizontalPadding = 6;
constexpr qreal verticalPadding = 5;
constexpr qreal lineSpacing = 2;
constexpr qreal minimumScoreGap = 2;
constexpr qreal detailMinimumScale = 0.85;
constexpr qreal scoredFillOpacity = 0.16;
constexpr qreal emptyFillOpacity = 0.04;
constexpr int narrowestWidth = 10;

QFont dayNumberFont(bool today)
{
    return TypeRamp::font(TextStyle::caption, today ? FontWeight::bold : FontWeight::medium);
}

QFont smallFont()
{
    return TypeRamp::font(TextStyle::caption2);
}

} // namespace

HistoryCalendarCellDensity historyCalendarCellDensity(qreal columnWidth)
{
    // The limit itself counts as regular: 104 is regular, 103.9 compact.
    return columnWidth >= regularFrom ? HistoryCalendarCellDensity::regular : HistoryCalendarCellDensity::compact;
}

int historyCalendarCellHeight(HistoryCalendarCellDensity density)
{
    return density == HistoryCalendarCellDensity::regular ? regularHeight : compactHeight;
}

qreal historyCalendarColumnWidth(qreal gridWidth, qreal spacing)
{
    // Seven columns have six gaps between them. A grid 764 wide with spacing 6 gives (764 - 36) /
    // 7 = 104, just enough for regular cells.
    return (gridWidth - (columns - 1) * spacing) / columns;
}

HistoryCalendarCellText historyCalendarShownText(HistoryCalendarCellText text, HistoryCalendarCellDensity density)
{
    if (density == HistoryCalendarCellDensity::compact) {
        // The text came in by value, so the caller's detail stays as it was.
        text.detail.reset();
    }
    return text;
}

CalendarCellInk historyCalendarCellFill(const std::optional<DailyPostureSummary>& summary)
{
    if (!summary) {
        return {.color = Color::primaryLabel, .opacity = emptyFillOpacity};
    }
    return {.color = scoreBandColor(scoreBand(summary->score())), .opacity = scoredFillOpacity};
}

CalendarCellLook historyCalendarCellLook(const HistoryCalendarDay& day, bool isSelected, bool isFocused)
{
    CalendarCellLook look{.fill = historyCalendarCellFill(day.summary), .border = {}, .borderWidth = 0};
    // The order of the branches is the order of precedence. A day that is focused, selected and
    // today at once gets the focus border alone, and its fill is the same in every case.
    if (isFocused) {
        look.border = {.color = Color::accentTeal, .opacity = 1};
        look.borderWidth = 2.5;
    } else if (isSelected) {
        look.border = {.color = Color::accentTeal, .opacity = 0.7};
        look.borderWidth = 1.5;
    } else if (day.isToday) {
        look.border = {.color = Color::primaryLabel, .opacity = 0.35};
        look.borderWidth = 1.5;
    }
    return look;
}

HistoryCalendarCellInks historyCalendarCellInks(const std::optional<DailyPostureSummary>& summary, ColorScheme scheme)
{
    if (!summary) {
        return {.number = Color::secondaryLabel.resolved(scheme),
            .score = Color::tertiaryLabel.resolved(scheme),
            .detail = Color::secondaryLabel.resolved(scheme)};
    }
    const CalendarCellInk fill = historyCalendarCellFill(summary);
    // The fill goes in with its opacity, since the ink has to be readable on a faint tint and not
    // on the full band colour.
    const QColor under = Color::withOpacity(fill.color.resolved(scheme), fill.opacity);
    const QColor primary = legibleInk(Color::primaryLabel.resolved(scheme), {under}, scheme);
    return {.number = primary,
        .score = primary,
        .detail = legibleInk(Color::secondaryLabel.resolved(scheme), {under}, scheme)};
}

HistoryCalendarCell::HistoryCalendarCell(const KitEnvironment& kit, QWidget* parent)
    : CalendarDayCell(kit, parent)
{
    // Described before anything asks for the accessible interface, which Qt then keeps; left
    // out of the tree until it shows a day of the month.
    Accessibility::describe(*this, {}, QAccessible::NoRole);
    Accessibility::setHidden(*this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The default state is compact, so a new cell is 42 high until setState says otherwise.
    setFixedHeight(historyCalendarCellHeight(m_state.density));
    setEnabled(false);
}

void HistoryCalendarCell::setState(const HistoryCalendarCellState& state)
{
    // The calendar hands every cell its state on each refresh; an equal one stops here and costs
    // no repaint or accessibility update.
    if (state == m_state) {
        return;
    }
    m_state = state;
    const HistoryCalendarDay& day = state.day;
    setFixedHeight(historyCalendarCellHeight(state.density));
    // Must come before the cursor is chosen below, which asks isEnabled(). A day of the shown
    // month without sessions stays visible at full opacity but takes no click.
    setEnabled(day.isInVisibleMonth && day.summary.has_value());
    setCellOpacity(day.isInVisibleMonth ? 1.0 : dimmedOpacity);
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (day.isInVisibleMonth) {
        Accessibility::describe(*this,
            {.name = state.label,
                .value = {},
                .hint = day.summary ? QStringLiteral("Shows this day's sessions") : QString()},
            QAccessible::Button);
    } else {
        // The same cell serves different days as the months change, so the label and hint of an
        // earlier day have to be cleared.
        Accessibility::describe(*this, {}, QAccessible::NoRole);
    }
    Accessibility::setHidden(*this, !day.isInVisibleMonth);
    Accessibility::setSelected(*this, day.isInVisibleMonth && state.isSelected);
    setLook(historyCalendarCellLook(day, state.isSelected, state.isFocused));
    // The texts can change while the look stays the same, for example when a day's time grows
    // within one score band, so the face is repainted in either case.
    update();
}

QSize HistoryCalendarCell::sizeHint() const
{
    return QSize(narrowestWidth, historyCalendarCellHeight(m_state.density));
}

QSize HistoryCalendarCell::minimumSizeHint() const
{
    // The minimum is as narrow as the hint, which lets the grid shrink its columns well below the
    // width their text would ask for.
    return sizeHint();
}

void HistoryCalendarCell::paintFace(QPainter& painter, const QRectF& rect) const
{
    // The scheme is read from the palette at each paint, so no colours are stored that a switch
    // between light and dark would leave stale.
    const HistoryCalendarCellInks inks = historyCalendarCellInks(m_state.day.summary, Color::schemeOf(palette()));
    const QRectF content = rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const HistoryCalendarCellText text = historyCalendarShownText(m_state.text, m_state.density);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The number and the score stand on the number's baseline, the score at the trailing edge.
    const QFont number = dayNumberFont(m_state.day.isToday);
    const QFont small = smallFont();
    const QFontMetricsF numberMetrics(number);
    const qreal baseline = content.top() + numberMetrics.ascent();
    const QString& dayNumber = text.dayNumber;
    const qreal numberWidth = numberMetrics.horizontalAdvance(dayNumber);
    painter.setFont(number);
    painter.setPen(inks.number);
    painter.drawText(QPointF(content.left(), baseline), dayNumber);

    const QFontMetricsF smallMetrics(small);
    // The number is drawn whole and the score gets what is left. With 30 points of content and a
    // number 14 wide, the score has 30 - 14 - 2 = 14 and is elided beyond that; the room never
    // falls below 0.
    const qreal scoreRoom = std::max(0.0, content.width() - numberWidth - minimumScoreGap);
    const QString score = smallMetrics.elidedText(text.score, Qt::ElideRight, scoreRoom);
    painter.setFont(small);
    painter.setPen(inks.score);
    // Measured after eliding, so that the shortened text still ends at the trailing edge.
    painter.drawText(QPointF(content.right() - smallMetrics.horizontalAdvance(score), baseline), score);

    if (text.detail) {
        const FittedText detail = fitToWidth(*text.detail, small, content.width(), detailMinimumScale);
        const qreal top = content.top() + numberMetrics.height() + lineSpacing;
        painter.setFont(detail.font);
        painter.setPen(inks.detail);
        // The ascent is that of the fitted font, which may differ from the small font the fit
        // started with.
        painter.drawText(QPointF(content.left(), top + QFontMetricsF(detail.font).ascent()), detail.text);
    }
}

} // namespace stelvane
