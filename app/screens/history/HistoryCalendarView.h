#pragma once

#include "app/foundation/Date.h"
#include "app/screens/history/HistoryCalendarCell.h"
#include "app/ui_kit/CalendarMonthGrid.h"

#include <QScrollArea>
#include <QStringList>
#include <QUuid>

#include <vector>

class QAbstractButton;
class QBoxLayout;

namespace stelvane {

class HistoryDayPanel;
class HistoryViewModel;
class KitEnvironment;
class KitTextBlock;

// The History section's calendar: one month in a card, with its title, totals and buttons to
// the previous and next month, the weekdays from Monday and the days tinted by their score;
// under it, while a day is chosen, that day's panel. The arrow keys walk the days (and across
// months as far as the model allows); Return or Space chooses the focused day. The cells are
// regular from a column of 104 points, measured from the grid and applied one event-loop turn
// after the resize that reported it. Everything updates in place from the model, so the grid
// keeps the keyboard focus across days and months.
class HistoryCalendarView final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr qreal gridSpacing = 6;

    // `kit` and `model` must outlive the view.
    HistoryCalendarView(const KitEnvironment& kit, HistoryViewModel& model, QWidget* parent = nullptr);
    ~HistoryCalendarView() override;

    // Reads the model now.
    void refresh();

    KitTextBlock& monthTitle() const { return *m_title; }
    KitTextBlock& monthSummary() const { return *m_summary; }
    QAbstractButton& previousMonthButton() const;
    QAbstractButton& nextMonthButton() const;
    CalendarMonthGrid& grid() const { return *m_grid; }
    std::vector<HistoryCalendarCell*> cells() const;
    // The cell of `date` (a day's start), or null.
    HistoryCalendarCell* cell(Date date) const;
    HistoryDayPanel& dayPanel() const { return *m_panel; }
    // The column width applied last; 0 before the first measurement.
    qreal columnWidth() const { return m_columnWidth; }
    HistoryCalendarCellDensity density() const { return historyCalendarCellDensity(m_columnWidth); }
    bool isGridFocused() const { return m_gridFocused; }

Q_SIGNALS:
    void sessionActivated(const QUuid& id);

private:
    QWidget* makeMonthCard();
    void updateCells();
    void setColumnWidth(qreal width);
    KeyPressResult activate();
    void setGridFocused(bool focused);

    const KitEnvironment& m_kit;
    HistoryViewModel& m_model;
    KitTextBlock* m_title = nullptr;
    KitTextBlock* m_summary = nullptr;
    QAbstractButton* m_previous = nullptr;
    QAbstractButton* m_next = nullptr;
    QBoxLayout* m_monthColumn = nullptr;
    CalendarWeekdayHeader* m_weekdays = nullptr;
    CalendarMonthGrid* m_grid = nullptr;
    HistoryDayPanel* m_panel = nullptr;
    bool m_gridFocused = false;
    qreal m_columnWidth = 0;
};

} // namespace stelvane
