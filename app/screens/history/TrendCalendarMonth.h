#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/foundation/LocaleFormat.h"
#include "app/screens/history/TrendCalendarDays.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <vector>

namespace stelvane {

class CalendarMonthGrid;
class CalendarWeekdayHeader;
class Clock;
class KitEnvironment;
class KitTextBlock;
class TrendCalendarDayButton;

// One month of the trend range picker, 244 points wide: the month and year with buttons to the
// previous and next month (within the months of the selectable days), the weekday row from
// Monday and the days as buttons. The chosen day is reported, never kept: the card decides
// what it means. Days after today, before the first selectable day and the neighbouring
// months' days refuse the pointer; the keyboard's cursor moves within the grid and Return or
// Space chooses its day when it is selectable, a neighbouring month's day included. Changes
// of the highlighted ends ease in over 0.15 s, at once under reduce motion. Every date is
// reckoned in the user's calendar with weeks from Monday.
class TrendCalendarMonth : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 244;

    // `calendar` is the user's until `setCalendar`; `clock` tells today and must outlive the
    // calendar widget.
    TrendCalendarMonth(const KitEnvironment& kit, const Clock& clock, const Calendar& calendar, qreal gridSpacing,
        QWidget* parent = nullptr);
    ~TrendCalendarMonth() override;

    // Reckons in `calendar` (the user's, weeks still from Monday) from now on: after a change
    // of time zone or locale. The visible month and the keyboard's day move to the same
    // calendar dates in it, silently, as the card moves its own copy of the month.
    void setCalendar(const Calendar& calendar);

    // Any date inside the month shown; the card owns it and the header's buttons page it.
    Date visibleMonth() const { return m_visibleMonth; }
    void setVisibleMonth(Date month);
    DayRange selectableRange() const { return m_selectableRange; }
    void setSelectableRange(DayRange range);
    const TrendCalendarHighlight& highlight() const { return m_highlight; }
    void setHighlight(TrendCalendarHighlight highlight);

    bool canShowPreviousMonth() const;
    bool canShowNextMonth() const;
    // Moves the visible month by `months` when the calendar can form that month.
    void moveMonth(int months);

    QString monthTitle() const;
    std::optional<Date> focusedDay() const { return m_focusedDay; }
    const QList<CalendarGridDay>& cells() const { return m_cells; }
    std::vector<TrendCalendarDayButton*> dayButtons() const;
    CalendarMonthGrid* grid() const { return m_grid; }
    QAbstractButton* previousButton() const { return m_previous; }
    QAbstractButton* nextButton() const { return m_next; }
    // Lands every running highlight change.
    void finishTransitions();

Q_SIGNALS:
    void visibleMonthChanged(stelvane::Date month);
    void daySelected(stelvane::Date day);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildCells();
    void applyDays(std::chrono::milliseconds duration);
    void updateHeader();
    QStringList weekdaySymbols() const;
    void move(GridMove direction);
    KeyPressResult activate();

    const KitEnvironment& m_kit;
    const Clock& m_clock;
    Calendar m_calendar; // the user's, weeks from Monday
    LocaleFormat m_locale;
    Date m_visibleMonth;
    DayRange m_selectableRange;
    TrendCalendarHighlight m_highlight;
    std::optional<Date> m_focusedDay;
    bool m_gridFocused = false;
    QList<CalendarGridDay> m_cells;
    KitTextBlock* m_title = nullptr;
    CalendarWeekdayHeader* m_weekdays = nullptr;
    QAbstractButton* m_previous = nullptr;
    QAbstractButton* m_next = nullptr;
    CalendarMonthGrid* m_grid = nullptr;
};

} // namespace stelvane
