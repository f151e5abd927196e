/*
 * Keeps a month card and a day panel in step with the history model. Page buttons, arrow keys,
 * clicks and activation all go to the model, and its changed signal runs refresh, which rewrites
 * the title, weekdays, cells and panel from what the model now holds. Two pieces of state live
 * here instead: whether the grid has the keyboard focus, and the measured column width. Either can
 * call updateCells without a change in the model.
 */
#include "app/screens/history/HistoryCalendarView.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/CalendarPageButton.h"
#include "app/screens/history/HistoryDayPanel.h"
#include "app/screens/history/ScreenParts.h"
#include "app/ui_kit/CalendarMonthGrid.h"
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/DeferredWidth.h"
#include "shared/TypeRamp.h"

#include <QBoxLayout>

namespace stelvane {

namespace {

constexpr int screenPadding = 20;
constexpr int sectionSpacing = 16;
constexpr int monthSpacing = 12;
constexpr int headerSpacing = 8;
constexpr int titleSpacing = 2;
constexpr qreal weekdayInset = 6;

CalendarFocusDirection focusDirection(GridMove move)
{
    switch (move) {
    case GridMove::left:
        return CalendarFocusDirection::left;
    case GridMove::right:
        return CalendarFocusDirection::right;
    case GridMove::up:
        return CalendarFocusDirection::up;
    case GridMove::down:
        // Down leaves the switch for the return after it, so the function returns a value on every
        // path.
        break;
    }
    return CalendarFocusDirection::down;
}

} // namespace

HistoryCalendarView::HistoryCalendarView(const KitEnvironment& kit, HistoryViewModel& model, QWidget* parent)
    : QScrollArea(parent)
    , m_kit(kit)
    , m_model(model)
    , m_panel(new HistoryDayPanel(kit, model))
{
    setObjectName(QStringLiteral("historyCalendar"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("historyCalendarContent"));
    QBoxLayout* sections = ScreenParts::stack(content, sectionSpacing);
    sections->setContentsMargins(screenPadding, screenPadding, screenPadding, screenPadding);
    // Creates the labels, buttons and grid that refresh() uses without a null check, so it has to
    // run before the first refresh below.
    sections->addWidget(makeMonthCard());
    sections->addWidget(m_panel);
    // Takes up spare height, so the card and the panel stay at the top.
    sections->addStretch(1);
    ScreenParts::makeScrolling(*this, content);

    connect(m_panel, &HistoryDayPanel::sessionActivated, this, &HistoryCalendarView::sessionActivated);
    connect(&model, &HistoryViewModel::changed, this, &HistoryCalendarView::refresh);
    refresh();
}

HistoryCalendarView::~HistoryCalendarView()
{
    // The grid goes first: losing the keyboard focus, it calls back into this view, which must
    // still be whole then.
    delete m_grid;
    m_grid = nullptr;
}

QWidget* HistoryCalendarView::makeMonthCard()
{
    m_title = ScreenParts::text({}, TypeRamp::font(TextStyle::headline), Color::primaryLabel);
    m_summary = ScreenParts::text({}, TypeRamp::font(TextStyle::caption), Color::secondaryLabel);
    auto* titles = new QWidget;
    QBoxLayout* titleColumn = ScreenParts::stack(titles, titleSpacing);
    titleColumn->addWidget(m_title);
    titleColumn->addWidget(m_summary);

    m_previous = new CalendarPageButton(m_kit, QStringLiteral("chevron.left"), QStringLiteral("Previous month"),
        QStringLiteral("Show the previous month"));
    m_next = new CalendarPageButton(
        m_kit, QStringLiteral("chevron.right"), QStringLiteral("Next month"), QStringLiteral("Show the next month"));
    connect(m_previous, &QAbstractButton::clicked, this, [this] { m_model.moveMonth(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_model.moveMonth(1); });

    auto* header = new QWidget;
    QBoxLayout* headerRow = ScreenParts::stack(header, headerSpacing, true);
    headerRow->addWidget(titles, 1, Qt::AlignVCenter);
    headerRow->addWidget(m_previous, 0, Qt::AlignVCenter);
    headerRow->addWidget(m_next, 0, Qt::AlignVCenter);

    m_grid = new CalendarMonthGrid(gridSpacing, QStringLiteral("Month grid"),
        QStringLiteral("Use the arrow keys to move between days"),
        {.onMove = [this](GridMove move) { m_model.moveFocus(focusDirection(move)); },
            .onActivate = [this] { return activate(); },
            .onFocusChange = [this](bool focused) { setGridFocused(focused); }});
    // The callback receives the width of the whole grid and passes on that of one column: 504
    // becomes (504 - 36) / 7, about 66.9, which is compact.
    new DeferredWidth(*m_grid, [this](qreal width) { setColumnWidth(historyCalendarColumnWidth(width, gridSpacing)); });

    auto* month = new QWidget;
    m_monthColumn = ScreenParts::stack(month, monthSpacing);
    // The header and the grid are the first two items here. refresh() later inserts the weekday
    // row at index 1, between them, so adding anything above the grid means changing that index
    // too.
    m_monthColumn->addWidget(header);
    m_monthColumn->addWidget(m_grid);
    return new CardView(month);
}

QAbstractButton& HistoryCalendarView::previousMonthButton() const
{
    return *m_previous;
}

QAbstractButton& HistoryCalendarView::nextMonthButton() const
{
    return *m_next;
}

std::vector<HistoryCalendarCell*> HistoryCalendarView::cells() const
{
    std::vector<HistoryCalendarCell*> cells;
    cells.reserve(m_grid->cells().size());
    for (QWidget* cell : m_grid->cells()) {
        // The cast holds because the factory in updateCells is what makes the grid's cells, and it
        // makes no other type. A new kind of cell there would break it.
        cells.push_back(static_cast<HistoryCalendarCell*>(cell));
    }
    return cells;
}

HistoryCalendarCell* HistoryCalendarView::cell(Date date) const
{
    for (HistoryCalendarCell* cell : cells()) {
        if (cell->state().day.date == date) {
            return cell;
        }
    }
    return nullptr;
}

void HistoryCalendarView::refresh()
{
    const HistoryCalendarMonth& month = m_model.calendarMonth();
    m_title->setText(m_model.monthTitle());
    m_summary->setText(HistoryViewModel::monthSummaryText(month.stats));
    m_previous->setEnabled(m_model.canShowPreviousMonth());
    m_next->setEnabled(m_model.canShowNextMonth());
    if (!m_weekdays || m_weekdays->content().symbols != month.weekdaySymbols) {
        // Only a new locale names the weekdays anew.
        delete m_weekdays;
        m_weekdays = new CalendarWeekdayHeader({month.weekdaySymbols, gridSpacing, Qt::AlignLeft, weekdayInset});
        // Deleting the old header also took it out of the layout, so index 1 is again the place
        // between the title row and the grid.
        m_monthColumn->insertWidget(1, m_weekdays);
    }
    updateCells();
    m_panel->refresh();
}

void HistoryCalendarView::updateCells()
{
    const QList<HistoryCalendarDay>& days = m_model.calendarMonth().days;
    // Also true on the first refresh, while the grid is still empty. Going from one month of 35
    // days to another keeps the cells and changes just their states; going from 35 to 42 asks the
    // grid for a new set.
    if (m_grid->cells().size() != static_cast<std::size_t>(days.size())) {
        // A month of another number of weeks; the grid itself, and its focus, stay.
        m_grid->setDays(days, [this](const HistoryCalendarDay&) -> QWidget* {
            auto* cell = new HistoryCalendarCell(m_kit);
            // The day is read from the cell at the moment of the click. Capturing it here would
            // select the date the cell was created for, even after the cell had moved on to
            // another month.
            connect(cell, &QAbstractButton::clicked, this, [this, cell] { m_model.selectDay(cell->state().day); });
            return cell;
        });
    }
    const std::optional<Date> selected = m_model.selectedCalendarDay();
    // The model's focused day is shown just while the grid has the keyboard focus. An empty
    // optional equals no date, so no cell is marked then; the same goes for the selection.
    const std::optional<Date> focused = m_gridFocused ? m_model.focusedCalendarDay() : std::nullopt;
    const HistoryCalendarCellDensity shownDensity = density();
    const std::vector<HistoryCalendarCell*> shown = cells();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Cells and days are matched by position, which relies on the count check above and on the
        // grid keeping the order of the days.
        const HistoryCalendarDay& day = days[static_cast<qsizetype>(i)];
        shown[i]->setState({.day = day,
            .text = m_model.cellText(day),
            .density = shownDensity,
            .isSelected = selected == day.date,
            .isFocused = focused == day.date,
            .label = day.isInVisibleMonth ? m_model.dayAccessibilityLabel(day) : QString()});
    }
}

void HistoryCalendarView::setColumnWidth(qreal width)
{
    if (width == m_columnWidth) {
        return;
    }
    // density() is computed from m_columnWidth, so the old value has to be taken before the new
    // width is stored. Going from 90 to 100 just stores the width; going from 100 to 110 passes
    // 104 and updates the cells.
    const HistoryCalendarCellDensity before = density();
    m_columnWidth = width;
    if (density() != before) {
        updateCells();
    }
}

KeyPressResult HistoryCalendarView::activate()
{
    const std::optional<HistoryCalendarDay> day = m_model.focusedDay();
    if (!day) {
        // With no focused day there is nothing to choose, and the key press is reported as unused.
        return KeyPressResult::ignored;
    }
    m_model.selectDay(*day);
    return KeyPressResult::handled;
}

void HistoryCalendarView::setGridFocused(bool focused)
{
    // Set before the model is asked for a focused day, because the refresh this may cause reads
    // the flag to decide whether to mark that day.
    m_gridFocused = focused;
    if (focused) {
        // Refreshes the cells when it focuses a day.
        m_model.ensureFocusedDay();
    }
    // Needed in both directions: on losing focus the mark has to go, and on gaining it the model
    // may already have a focused day and so report no change.
    updateCells();
}

} // namespace stelvane
