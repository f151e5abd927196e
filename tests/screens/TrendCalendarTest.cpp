/*
 * Drives a month calendar widget with mouse and key events, then compares what it shows, signals
 * and tells assistive technology. The fixture pins the clock, the time zone and the selectable
 * days, so expected dates can be worked out by hand. Tests look a cell up by its date and read its
 * state, or count signals with a spy. A lookup sees the page on show at that moment, so a test
 * pages first and looks up afterwards.
 */
#include "app/foundation/VirtualScheduler.h"
#include "app/screens/history/TrendCalendarDayButton.h"
#include "app/screens/history/TrendCalendarMonth.h"
#include "app/ui_kit/CalendarMonthGrid.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/model/DayChartSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace stelvane;
using stelvane::test::at;
using stelvane::test::calendarIn;

namespace {

// Midnight of a day of March 2026 in Berlin (summer time from the 29th).
Date march(int day)
{
    // Built from the calendar day and the zone, not from a fixed offset: march(18) is midnight at
    // +01:00, march(30) midnight at +02:00.
    return Date::fromDateTime(QDateTime(QDate(2026, 3, day), QTime(0, 0), QTimeZone("Europe/Berlin")));
}

// Today is Wednesday 18 March 2026; days can be chosen from 20 January. March's page runs from
// Monday 23 February to Sunday 5 April.
class TrendCalendarTest : public testing::Test {
protected:
    TrendCalendarTest() { make(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Can be called again in a test to rebuild the calendar for another locale. The old one is
    // destroyed before the new one is built, so the window never holds two, and the range and
    // month are set afresh on the new widget.
    void make(const QLocale& locale)
    {
        m_calendar.reset();
        m_calendar = std::make_unique<TrendCalendarMonth>(
            m_kit, m_clock, calendarIn("Europe/Berlin", Qt::Sunday, locale), 4, &m_window);
        m_calendar->setSelectableRange({at("2026-01-20T00:00:00+01:00"), march(18)});
        m_calendar->setVisibleMonth(march(18));
        m_window.resize(300, 300);
        m_window.show();
        m_calendar->show();
    }

    // Matches by instant, so the label must be midnight with the offset valid on that day: 1 April
    // needs +02:00, while February days need +01:00. A day that is not on the page on show records
    // a failure and gives null.
    TrendCalendarDayButton* button(const QString& label) const
    {
        for (TrendCalendarDayButton* cell : m_calendar->dayButtons()) {
            if (cell->day().cell.date == at(label.toLatin1().constData())) {
                return cell;
            }
        }
        ADD_FAILURE() << "no cell for " << label.toStdString();
        return nullptr;
    }
    // The same lookup for days of March; a plain number picks this overload. It finds nothing once
    // the calendar has paged to a month whose page lacks that day.
    TrendCalendarDayButton* button(int marchDay) const
    {
        for (TrendCalendarDayButton* cell : m_calendar->dayButtons()) {
            if (cell->day().cell.date == march(marchDay)) {
                return cell;
            }
        }
        ADD_FAILURE() << "no cell for March " << marchDay;
        return nullptr;
    }

    // Day numbers in page order, whichever end was set first. A number does not tell its month, so
    // 1 March and 1 April would both read as 1.
    std::vector<int> selectedDays() const
    {
        std::vector<int> days;
        for (TrendCalendarDayButton* cell : m_calendar->dayButtons()) {
            if (cell->day().selected) {
                days.push_back(cell->day().cell.dayNumber);
            }
        }
        return days;
    }
    // Leaves out the selected ends even if the calendar marks them as in range too, so no cell is
    // in both lists.
    std::vector<int> daysInRange() const
    {
        std::vector<int> days;
        for (TrendCalendarDayButton* cell : m_calendar->dayButtons()) {
            if (cell->day().inRange && !cell->day().selected) {
                days.push_back(cell->day().cell.dayNumber);
            }
        }
        return days;
    }

    void focusGrid()
    {
        QApplication::setActiveWindow(&m_window);
        m_calendar->grid()->setFocused(true);
    }

    VirtualScheduler m_clock{at("2026-03-18T12:00:00+01:00")};
    KitEnvironment m_kit;
    QWidget m_window;
    // Declared last so that it is destroyed first: the window is its parent and would otherwise
    // delete it before this pointer does.
    std::unique_ptr<TrendCalendarMonth> m_calendar;
};

} // namespace

TEST_F(TrendCalendarTest, PagingStaysWithinTheMonthsOfTheSelectableDays)
{
    EXPECT_EQ(m_calendar->monthTitle(), QStringLiteral("March 2026"));
    EXPECT_FALSE(m_calendar->nextButton()->isEnabled());
    EXPECT_TRUE(m_calendar->previousButton()->isEnabled());

    QSignalSpy months(m_calendar.get(), &TrendCalendarMonth::visibleMonthChanged);
    QTest::mouseClick(m_calendar->previousButton(), Qt::LeftButton);
    QTest::mouseClick(m_calendar->previousButton(), Qt::LeftButton);
    EXPECT_EQ(m_calendar->monthTitle(), QStringLiteral("January 2026"));
    EXPECT_FALSE(m_calendar->previousButton()->isEnabled());
    EXPECT_TRUE(m_calendar->nextButton()->isEnabled());
    // A disabled button pages nowhere.
    QTest::mouseClick(m_calendar->previousButton(), Qt::LeftButton);
    EXPECT_EQ(m_calendar->monthTitle(), QStringLiteral("January 2026"));
    // Two page turns, and no signal for the click on the disabled button.
    EXPECT_EQ(months.size(), 2);
    // January 2026 starts on a Thursday: the page opens on Monday 29 December.
    EXPECT_EQ(m_calendar->cells().front().date, at("2025-12-29T00:00:00+01:00"));
}

// A click needs a day that is both in the selectable range and in the month shown; the keyboard is
// looser about the month.
TEST_F(TrendCalendarTest, OnlySelectableDaysOfTheMonthTakeClicks)
{
    QSignalSpy chosen(m_calendar.get(), &TrendCalendarMonth::daySelected);
    QTest::mouseClick(button(19), Qt::LeftButton); // tomorrow
    QTest::mouseClick(button(QStringLiteral("2026-02-28T00:00:00+01:00")), Qt::LeftButton); // padding, in range
    QTest::mouseClick(button(QStringLiteral("2026-04-01T00:00:00+02:00")), Qt::LeftButton); // padding, future
    EXPECT_EQ(chosen.size(), 0);
    EXPECT_EQ(button(QStringLiteral("2026-02-28T00:00:00+01:00"))->cellOpacity(), 0.35);

    QTest::mouseClick(button(18), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().front().value<Date>(), march(18));

    // Before the earliest selectable day.
    m_calendar->moveMonth(-2);
    QTest::mouseClick(button(QStringLiteral("2026-01-19T00:00:00+01:00")), Qt::LeftButton);
    QTest::mouseClick(button(QStringLiteral("2026-01-20T00:00:00+01:00")), Qt::LeftButton);
    // The spy still holds today's click, so two means that 20 January was taken and 19 January was
    // not.
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.back().front().value<Date>(), at("2026-01-20T00:00:00+01:00"));
}

TEST_F(TrendCalendarTest, TheKeyboardMovesWithinThePageAndChoosesSelectableDays)
{
    QSignalSpy chosen(m_calendar.get(), &TrendCalendarMonth::daySelected);
    focusGrid();
    // Without a highlight the cursor starts on the visible month's day.
    EXPECT_EQ(m_calendar->focusedDay(), march(18));
    EXPECT_TRUE(button(18)->day().focused);
    EXPECT_EQ(button(18)->look().borderWidth, 2.5);

    // Up three weeks, then left onto the padding day 23 February, which the keyboard may choose.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Left, Qt::Key_Left}) {
        // Counted out: 18 March less 21 days is 25 February, less two more is 23 February, the
        // first cell.
        QTest::keyClick(m_calendar->grid(), key);
    }
    EXPECT_EQ(m_calendar->focusedDay(), at("2026-02-23T00:00:00+01:00"));
    // Past the first cell nothing moves, and the month stays.
    QTest::keyClick(m_calendar->grid(), Qt::Key_Left);
    QTest::keyClick(m_calendar->grid(), Qt::Key_Up);
    EXPECT_EQ(m_calendar->focusedDay(), at("2026-02-23T00:00:00+01:00"));
    EXPECT_EQ(m_calendar->monthTitle(), QStringLiteral("March 2026"));
    QTest::keyClick(m_calendar->grid(), Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().front().value<Date>(), at("2026-02-23T00:00:00+01:00"));

    // A future day refuses Space, and the key goes on.
    for (int i = 0; i < 5; ++i) {
        // Five weeks on from 23 February is 30 March, in the sixth and last row, after today and
        // so not selectable.
        QTest::keyClick(m_calendar->grid(), Qt::Key_Down);
    }
    EXPECT_EQ(m_calendar->focusedDay(), march(30));
    QTest::keyClick(m_calendar->grid(), Qt::Key_Down); // past the last row
    EXPECT_EQ(m_calendar->focusedDay(), march(30));
    QTest::keyClick(m_calendar->grid(), Qt::Key_Space);
    EXPECT_EQ(chosen.size(), 1);

    // The cursor's border shows only while the grid has the focus.
    m_calendar->grid()->setFocused(false);
    EXPECT_FALSE(button(30)->day().focused);
    EXPECT_EQ(button(30)->look().borderWidth, 0);
}

TEST_F(TrendCalendarTest, HighlightsFollowTheEnds)
{
    struct Row {
        const char* name;
        int start;
        int end;
        std::vector<int> selected;
        std::vector<int> inRange;
    };
    // With the ends out of order both are still marked, but nothing counts as between them.
    const Row rows[] = {
        {"a pending start", 10, 10, {10}, {}},
        {"a range", 9, 12, {9, 12}, {10, 11}},
        {"ends out of order", 12, 9, {9, 12}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One calendar serves all rows, so each row also checks that the highlight before it is
        // gone.
        m_calendar->setHighlight({march(row.start), march(row.end)});
        EXPECT_EQ(selectedDays(), row.selected);
        EXPECT_EQ(daysInRange(), row.inRange);
    }
    // The focused day when shown is the highlighted end's.
    m_window.hide();
    m_window.show();
    // The last row left 12 as the start and 9 as the end, so 9 shows that the end is taken, not
    // the later day.
    EXPECT_EQ(m_calendar->focusedDay(), march(9));
    // The colour eases in, so it is settled first; otherwise the fill compared below could be a
    // shade on the way.
    m_calendar->finishTransitions();
    EXPECT_EQ(button(9)->shownLook().fill, Color::accentTeal.resolved(button(9)->palette()));
}

TEST_F(TrendCalendarTest, HighlightChangesEaseInUnlessMotionIsReduced)
{
    m_calendar->setHighlight({march(10), march(10)});
    EXPECT_NE(button(10)->shownLook().fill, Color::accentTeal.resolved(button(10)->palette()));
    m_calendar->finishTransitions();
    EXPECT_EQ(button(10)->shownLook().fill, Color::accentTeal.resolved(button(10)->palette()));

    m_kit.reduceMotion().setOn(true);
    m_calendar->setHighlight({march(11), march(11)});
    // No finishTransitions here: the final colour has to be there at once. Day 11 was not
    // highlighted before, so the check cannot pass on a leftover.
    EXPECT_EQ(button(11)->shownLook().fill, Color::accentTeal.resolved(button(11)->palette()));
}

TEST_F(TrendCalendarTest, DaysReadTheirDateAndState)
{
    m_calendar->setHighlight({march(16), march(18)});
    const auto nameOf
        = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); };
    EXPECT_EQ(nameOf(button(18)), QStringLiteral("Wednesday, March 18, today, selected"));
    EXPECT_EQ(nameOf(button(17)), QStringLiteral("Tuesday, March 17, in selected range"));
    EXPECT_EQ(nameOf(button(5)), QStringLiteral("Thursday, March 5"));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(button(18))->state().selected);
    // A day between the ends says so in its name but does not report the selected state.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(button(17))->state().selected);

    // Every cell of the page, padding days too, is a named element of the grid; the weekday
    // header is nowhere in the calendar's tree.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(m_calendar->grid());
    ASSERT_EQ(grid->childCount(), static_cast<int>(m_calendar->dayButtons().size()));
    for (int i = 0; i < grid->childCount(); ++i) {
        EXPECT_FALSE(grid->child(i)->text(QAccessible::Name).isEmpty()) << i;
    }
    QAccessibleInterface* calendar = QAccessible::queryAccessibleInterface(m_calendar.get());
    // The header has to exist for its absence from the accessible tree to mean anything.
    ASSERT_NE(m_calendar->findChild<CalendarWeekdayHeader*>(), nullptr);
    for (int i = 0; i < calendar->childCount(); ++i) {
        EXPECT_EQ(qobject_cast<CalendarWeekdayHeader*>(calendar->child(i)->object()), nullptr);
        EXPECT_FALSE(calendar->child(i)->text(QAccessible::Name).isEmpty())
            << calendar->child(i)->object()->metaObject()->className();
    }
}

// The calendar passed in by make() says that weeks start on Sunday, so a Monday in the first cell
// shows that this setting is not followed.
TEST_F(TrendCalendarTest, WeeksStartOnMondayInEveryLocale)
{
    struct Row {
        QLocale locale;
        QString weekdays;
        QString title;
    };
    const Row rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("M T W T F S S"),
            QStringLiteral("March 2026")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("M D M D F S S"), QStringLiteral("M\u00E4rz 2026")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        make(row.locale);
        EXPECT_EQ(m_calendar->cells().front().date, at("2026-02-23T00:00:00+01:00"));
        const auto* header = m_calendar->findChild<CalendarWeekdayHeader*>();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->content().symbols.join(QChar(u' ')), row.weekdays);
        EXPECT_EQ(m_calendar->monthTitle(), row.title);
    }
}

TEST_F(TrendCalendarTest, AnOpenWindowOfItsOwnGoesAwayWithTheFocusInside)
{
    // Closing as it goes, the window gives up the keyboard focus, and the grid reports that to
    // the calendar around it; under the sanitizers a report into a half-destroyed calendar fails.
    auto* window = new TrendCalendarMonth(
        m_kit, m_clock, calendarIn("Europe/Berlin", Qt::Sunday, QLocale(QLocale::English, QLocale::UnitedStates)), 4);
    // Has no parent and is held by a plain pointer, because the delete below is the step under
    // test.
    window->show();
    QApplication::setActiveWindow(window);
    window->grid()->setFocused(true);
    // Without the focus the delete would not go through the focus change and the test would prove
    // nothing.
    ASSERT_TRUE(window->grid()->hasFocus());
    delete window;
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}
