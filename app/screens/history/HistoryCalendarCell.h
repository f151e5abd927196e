#pragma once

#include "app/screen_models/HistoryCalendarMonth.h"
#include "app/ui_kit/CalendarDayCell.h"

namespace stelvane {

// How much a history calendar cell shows: compact cells (42 points high) the day number and
// the score, regular ones (62 points) also the count of sessions and the time monitored.
enum class HistoryCalendarCellDensity { compact, regular };

// Regular from a column 104 points wide.
HistoryCalendarCellDensity historyCalendarCellDensity(qreal columnWidth);
int historyCalendarCellHeight(HistoryCalendarCellDensity density);
// One of seven columns of a grid `gridWidth` wide with `spacing` between them.
qreal historyCalendarColumnWidth(qreal gridWidth, qreal spacing);

// The score band's colour at 0.16 by the day's score (a day monitored for no time counts as
// 100), or the primary colour at 0.04 for a day without sessions.
CalendarCellInk historyCalendarCellFill(const std::optional<DailyPostureSummary>& summary);

// The fill, and the first border that applies: the focused day's teal at 2.5, the selected
// day's teal at 0.7 with 1.5, today's primary colour at 0.35 with 1.5, else none.
CalendarCellLook historyCalendarCellLook(const HistoryCalendarDay& day, bool isSelected, bool isFocused);

// The face's colours. A tracked day writes its number and score in the primary colour and its
// detail in the secondary one, each made legible on the day's fill; a day without sessions
// has its number in the secondary colour and its "—" in the tertiary one.
struct HistoryCalendarCellInks {
    QColor number;
    QColor score;
    QColor detail;
};

HistoryCalendarCellInks historyCalendarCellInks(const std::optional<DailyPostureSummary>& summary, ColorScheme scheme);

// The texts a cell draws: a compact cell leaves out the detail.
HistoryCalendarCellText historyCalendarShownText(HistoryCalendarCellText text, HistoryCalendarCellDensity density);

// What one cell shows.
struct HistoryCalendarCellState {
    HistoryCalendarDay day;
    HistoryCalendarCellText text;
    HistoryCalendarCellDensity density = HistoryCalendarCellDensity::compact;
    bool isSelected = false;
    bool isFocused = false;
    QString label; // spoken for a day of the shown month

    friend bool operator==(const HistoryCalendarCellState&, const HistoryCalendarCellState&) = default;
};

// A day of the history calendar: its number and score on one baseline and, in regular
// density, the detail under them, on the cell shape of its score and state. A day of the shown
// month is a button, usable only when it has sessions, spoken by its label with the hint
// "Shows this day's sessions" when it has them; a neighbouring month's day is drawn at 0.25,
// takes no click and is left out of the accessibility tree.
class HistoryCalendarCell final : public CalendarDayCell {
    Q_OBJECT
public:
    static constexpr qreal dimmedOpacity = 0.25;

    explicit HistoryCalendarCell(const KitEnvironment& kit, QWidget* parent = nullptr);

    const HistoryCalendarCellState& state() const { return m_state; }
    // Shows `state` in place; the cell shape changes at once.
    void setState(const HistoryCalendarCellState& state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter& painter, const QRectF& rect) const override;

private:
    HistoryCalendarCellState m_state;
};

} // namespace stelvane
