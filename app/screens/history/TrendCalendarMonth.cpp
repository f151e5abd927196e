/*
 * Runs the month page of the range picker. It keeps the visible month, the selectable range, the
 * highlight and the keyboard cursor, and derives the header and the day cells from them. A new
 * month or calendar goes through rebuildCells, which replaces the buttons; other changes go
 * through applyDays, which works out the state of the existing ones again. Clicks and the
 * activation key only emit daySelected, and the highlight follows when the owner calls
 * setHighlight.
 */
#include "app/screens/history/TrendCalendarMonth.h"

#include "app/foundation/Clock.h"
#include "app/screens/history/CalendarPageButton.h"
#include "app/screens/history/TrendCalendarDayButton.h"
#include "app/ui_kit/CalendarMonthGrid.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/TypeRamp.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace stelvane {

namespace {

using namespace std::chrono_literals;

constexpr auto highlightDuration = 150ms;
constexpr int headerSpacing = 8;
constexpr int sectionSpacing = 10;
// Monday in the weekday numbering of month pages (1 = Sunday).
constexpr int mondayFirst = 2;

} // namespace

TrendCalendarMonth::TrendCalendarMonth(
    const KitEnvironment& kit, const Clock& clock, const Calendar& calendar, qreal gridSpacing, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_clock(clock)
    , m_calendar(calendar.withFirstWeekday(Qt::Monday))
    , m_locale(calendar.locale())
{
    // Falls back to the current instant if the calendar cannot form the start of today.
    const Date today = m_calendar.startOfDay(clock.now()).value_or(clock.now());
    m_visibleMonth = today;
    // Until setSelectableRange is called only today can be chosen, and both page buttons are
    // disabled because the range lies within the visible month.
    m_selectableRange = DayRange{today, today};
    setFixedWidth(width);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(sectionSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(headerSpacing);
    m_title = new KitTextBlock(
        QString(), TypeRamp::font(TextStyle::subheadline, FontWeight::semibold), Color::primaryLabel);
    m_previous = new CalendarPageButton(kit, QStringLiteral("chevron.left"), QStringLiteral("Previous month"));
    m_next = new CalendarPageButton(kit, QStringLiteral("chevron.right"), QStringLiteral("Next month"));
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    header->addSpacing(headerSpacing);
    header->addWidget(m_previous, 0, Qt::AlignVCenter);
    header->addWidget(m_next, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    m_weekdays = new CalendarWeekdayHeader({weekdaySymbols(), gridSpacing, Qt::AlignCenter, 0});
    stack->addWidget(m_weekdays);

    m_grid = new CalendarMonthGrid(gridSpacing, QStringLiteral("Calendar"),
        QStringLiteral("Use the arrow keys to move between days, return to select"),
        {.onMove = [this](GridMove direction) { move(direction); },
            .onActivate = [this] { return activate(); },
            .onFocusChange =
                [this](bool focused) {
                    // Only the drawing of the cursor depends on the focus. m_focusedDay is kept,
                    // so the cursor returns to the same day when the grid regains the focus.
                    m_gridFocused = focused;
                    applyDays({});
                }});
    stack->addWidget(m_grid);

    connect(m_previous, &QAbstractButton::clicked, this, [this] { moveMonth(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { moveMonth(1); });
    // Comes last because it fills the grid and sets the title and the page buttons, which must all
    // exist by then.
    rebuildCells();
}

TrendCalendarMonth::~TrendCalendarMonth()
{
    // The grid goes first: losing the keyboard focus (a window of its own closes as it goes),
    // it calls back into this calendar, which must still be whole then.
    delete m_grid;
    m_grid = nullptr;
}

void TrendCalendarMonth::setCalendar(const Calendar& calendar)
{
    const Calendar mondayWeeks = calendar.withFirstWeekday(Qt::Monday);
    // Compared after switching to Monday weeks, so a calendar that differs only in its first
    // weekday changes nothing.
    if (mondayWeeks == m_calendar) {
        return;
    }
    // The old calendar is still needed to read the stored instants. Midnight on March 5 in one
    // time zone can be March 4 in another, so each date is read in the old calendar and formed
    // again in the new one; if that fails, the instant is kept.
    const Calendar previous = std::exchange(m_calendar, mondayWeeks);
    m_visibleMonth = startOfSameDay(m_visibleMonth, previous, m_calendar).value_or(m_visibleMonth);
    if (m_focusedDay) {
        m_focusedDay = startOfSameDay(*m_focusedDay, previous, m_calendar).value_or(*m_focusedDay);
    }
    if (m_locale.locale() != calendar.locale()) {
        m_locale = LocaleFormat(calendar.locale());
        CalendarWeekdayHeaderContent weekdays = m_weekdays->content();
        weekdays.symbols = weekdaySymbols();
        m_weekdays->setContent(std::move(weekdays));
    }
    // Needed even when only the time zone changed, since the cells hold dates reckoned in the
    // previous calendar.
    rebuildCells();
}

void TrendCalendarMonth::setVisibleMonth(Date month)
{
    if (month == m_visibleMonth) {
        return;
    }
    // Going from March 5 to March 20 keeps the same cells and title, so only the stored date
    // changes and the signal is sent.
    const bool otherMonth = monthIndex(month, m_calendar) != monthIndex(m_visibleMonth, m_calendar);
    m_visibleMonth = month;
    if (otherMonth) {
        rebuildCells();
    }
    // Sent once the cells and header match the new month. A receiver that sets the same date again
    // ends at the early return above, so the two cannot call each other endlessly.
    Q_EMIT visibleMonthChanged(month);
}

void TrendCalendarMonth::setSelectableRange(DayRange range)
{
    if (range == m_selectableRange) {
        return;
    }
    m_selectableRange = range;
    // The range limits paging as well as the days, so the page buttons are brought up to date too.
    updateHeader();
    applyDays({});
}

void TrendCalendarMonth::setHighlight(TrendCalendarHighlight highlight)
{
    if (highlight == m_highlight) {
        return;
    }
    m_highlight = highlight;
    // The one caller that passes a duration; the others pass zero, so their changes show at once.
    applyDays(highlightDuration);
}

bool TrendCalendarMonth::canShowPreviousMonth() const
{
    // With selectable days from January 20 to March 5, January allows only the next month,
    // February both directions and March only the previous one.
    return monthIndex(m_visibleMonth, m_calendar) > monthIndex(m_selectableRange.first, m_calendar);
}

bool TrendCalendarMonth::canShowNextMonth() const
{
    return monthIndex(m_visibleMonth, m_calendar) < monthIndex(m_selectableRange.last, m_calendar);
}

void TrendCalendarMonth::moveMonth(int months)
{
    // The selectable range is not consulted here; the header buttons keep to it by being disabled
    // at its ends.
    const std::optional<Date> start = monthStartAt(monthIndex(m_visibleMonth, m_calendar) + months, m_calendar);
    if (start) {
        setVisibleMonth(*start);
    }
}

QString TrendCalendarMonth::monthTitle() const
{
    return m_locale.date(m_visibleMonth, u"yMMMM", m_calendar.timeZone());
}

std::vector<TrendCalendarDayButton*> TrendCalendarMonth::dayButtons() const
{
    std::vector<TrendCalendarDayButton*> buttons;
    for (QWidget* cell : m_grid->cells()) {
        // The cast holds because rebuildCells gives the grid no other kind of cell; a different
        // widget there would make it invalid.
        buttons.push_back(static_cast<TrendCalendarDayButton*>(cell));
    }
    return buttons;
}

void TrendCalendarMonth::finishTransitions()
{
    for (TrendCalendarDayButton* button : dayButtons()) {
        button->finishTransition();
    }
}

void TrendCalendarMonth::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored, and keeps the cursor. A show by the program puts it back on the highlighted end.
    if (!event->spontaneous()) {
        m_focusedDay = trendCalendarInitialFocus(m_cells, m_highlight.end, m_visibleMonth, m_calendar);
        applyDays({});
    }
    QWidget::showEvent(event);
}

void TrendCalendarMonth::rebuildCells()
{
    // Must be stored before the cursor is next used, as movement and the first focus look days up
    // in m_cells.
    m_cells = monthDays(m_visibleMonth, m_calendar);
    m_grid->setDays(m_cells, [this](const CalendarGridDay& cell) -> QWidget* {
        auto* button = new TrendCalendarDayButton(m_kit, cell);
        // The date is captured by value because the click comes long after the cell reference has
        // gone.
        connect(button, &QAbstractButton::clicked, this, [this, date = cell.date] { Q_EMIT daySelected(date); });
        return button;
    });
    updateHeader();
    // New buttons know only their cell; this gives them their state, label and look.
    applyDays({});
}

void TrendCalendarMonth::applyDays(std::chrono::milliseconds duration)
{
    // Read once for the whole pass, so that the cells agree on which day is today even around
    // midnight.
    const Date now = m_clock.now();
    const std::optional<Date> cursor = m_gridFocused ? m_focusedDay : std::nullopt;
    for (TrendCalendarDayButton* button : dayButtons()) {
        // The cell comes from the button itself, so the result does not depend on the order of
        // buttons and m_cells.
        const TrendCalendarDay day
            = trendCalendarDay(button->day().cell, m_selectableRange, m_highlight, cursor, now, m_calendar);
        button->setDay(day, trendCalendarDayLabel(day, m_calendar, m_locale), duration);
    }
}

QStringList TrendCalendarMonth::weekdaySymbols() const
{
    return orderedWeekdaySymbols(m_locale.veryShortStandaloneWeekdaySymbols(), mondayFirst);
}

void TrendCalendarMonth::updateHeader()
{
    m_title->setText(monthTitle());
    m_previous->setEnabled(canShowPreviousMonth());
    m_next->setEnabled(canShowNextMonth());
}

void TrendCalendarMonth::move(GridMove direction)
{
    // At the edge of the grid the result is empty, and neither the cursor nor the month moves.
    if (const auto moved = trendCalendarMove(m_cells, m_focusedDay, m_visibleMonth, direction, m_calendar)) {
        m_focusedDay = moved;
        applyDays({});
    }
}

KeyPressResult TrendCalendarMonth::activate()
{
    // Also guarantees that m_focusedDay holds a value before it is dereferenced below. A chosen
    // day leaves through the same signal as a click, so the owner need not tell them apart.
    if (!trendCalendarCanChoose(m_focusedDay, m_selectableRange, m_calendar)) {
        return KeyPressResult::ignored;
    }
    Q_EMIT daySelected(*m_focusedDay);
    return KeyPressResult::handled;
}

} // namespace stelvane
