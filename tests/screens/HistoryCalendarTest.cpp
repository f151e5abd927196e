/*
 * Drives the history calendar through real key presses, clicks and resizes, then checks both the
 * model's state and what the widgets show, paint and tell a screen reader. The fixture stores a
 * fixed set of sessions, builds a model over them and shows a calendar view of that model.
 * Selection and day focus live in the model, so tests act on the view and read the model, or set
 * the model and read the view. Layout measurements land later than the resize behind them, so
 * queued work must be run before sizes or density are checked.
 */
#include "app/screens/history/HistoryCalendarView.h"

#include "app/screens/history/HistoryDayPanel.h"
#include "app/screens/history/HistorySessionRow.h"
#include "app/screens/history/HistoryView.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/DaySeriesCard.h"
#include "app/ui_kit/DayTimelineChart.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/PanelFade.h"
#include "app/ui_kit/ScoreRing.h"
#include "shared/ScoreBand.h"
#include "tests/screen_models/HistoryModelFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace stelvane::test {

namespace {

// Builds a session whose good and poor time add up to its full length, so the day's score is
// simply the share given. For example, 600 seconds at 0.79 gives 474 good and 126 poor, which is
// 79 percent.
PostureSession scored(Date start, double seconds, double goodShare)
{
    return PostureSession{.startDate = start,
        .endDate = start.addingSeconds(seconds),
        .goodPostureDuration = seconds * goodShare,
        .poorPostureDuration = seconds * (1 - goodShare)};
}

// Today is Thursday 20 June 2024 in Berlin. Sessions from 10 April on: June's page runs from
// Monday 27 May to Sunday 30 June, May's from 29 April to 2 June, April's from 1 April to 5 May.
class HistoryCalendarTest : public HistoryModelFixture {
protected:
    // The sessions are stored before the model is made, and the view is shown before queued work
    // is run, so each test starts from a calendar that has been laid out and measured.
    HistoryCalendarTest()
    {
        // A share of 0 would count all 600 seconds as poor. Clearing that as well leaves a day
        // that has a session but no monitored time, which is a different case from a score of 0.
        PostureSession unmonitored = scored(berlin(6, 10, 9), 600, 0);
        unmonitored.poorPostureDuration = 0;
        // The days from 3 to 7 June sit on either side of the band edges: 80 against 79, and 55
        // against 54, with 0 at the bottom. The 10 April session makes April the oldest month that
        // can be reached.
        storeQuietly({scored(berlin(4, 10, 9), 600, 0.75), scored(berlin(5, 6, 9), 600, 0),
            scored(berlin(6, 3, 9), 600, 0.8), scored(berlin(6, 4, 9), 600, 0.79), scored(berlin(6, 5, 9), 600, 0.55),
            scored(berlin(6, 6, 9), 600, 0.54), scored(berlin(6, 7, 9), 600, 0), unmonitored, today, todayLater});
        model = makeModel();
        view = std::make_unique<HistoryCalendarView>(kit, *model);
        view->resize(820, 900);
        view->show();
        runQueued();
    }

    // A widget reports keyboard focus only inside the active window, so the window is activated
    // first. Focusing the grid with no day focused yet also puts the day focus on today.
    void focusGrid()
    {
        QApplication::setActiveWindow(view.get());
        view->grid().setFocused(true);
    }
    // Sends the keys to the grid one at a time, so each repeat starts from the day the previous
    // one reached.
    void press(Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(&view->grid(), key);
        }
    }
    std::optional<Date> focused() const { return model->focusedCalendarDay(); }
    HistoryCalendarCell& cellOf(Date date) const
    {
        // A day can be looked up only while the shown month's page contains it, padding included.
        // The check is an EXPECT because ASSERT works only in functions that return void.
        HistoryCalendarCell* cell = view->cell(date);
        EXPECT_TRUE(cell);
        return *cell;
    }
    // Lays the view out so that the grid is `width` wide, then lets the measurement land.
    void setGridWidth(int width)
    {
        QApplication::processEvents();
        // The view is wider than its grid by a fixed amount, so changing the view by the
        // difference brings the grid to the wanted width. The first pass of events makes sure the
        // current grid width is a settled one, and the final assertion catches a layout where this
        // no longer holds.
        view->resize(view->width() + width - view->grid().width(), view->height());
        QApplication::processEvents();
        runQueued();
        ASSERT_EQ(view->grid().width(), width);
    }

    // Kept as members because tests compare their ids with the rows and signals. Together they
    // last 20 + 30 minutes at 75 percent, hence the "50m" and "75%" expected below. Members are
    // initialised before the constructor's body, which stores them.
    const PostureSession today = scored(berlin(6, 20, 8), 1200, 0.75);
    const PostureSession todayLater = scored(berlin(6, 20, 10), 1800, 0.75);
    // The view refers to the kit and the model, so it is declared after both and is destroyed
    // before them.
    KitEnvironment kit;
    std::unique_ptr<HistoryViewModel> model;
    std::unique_ptr<HistoryCalendarView> view;
};

// The walk goes from 20 June right to the 21st, then up three weeks through the 14th and 7th to 31
// May, which is padding on June's page. Left and Down then lead over 30 May to 6 June. The month
// shown doesn't change, because each of these days is on the page.
TEST_F(HistoryCalendarTest, FocusingTheGridFocusesTodayAndTheArrowsWalkTheDaysPaddingIncluded)
{
    EXPECT_EQ(focused(), std::nullopt);
    focusGrid();
    EXPECT_EQ(focused(), berlin(6, 20));
    EXPECT_TRUE(cellOf(berlin(6, 20)).state().isFocused);
    EXPECT_EQ(cellOf(berlin(6, 20)).look().border, (CalendarCellInk{.color = Color::accentTeal, .opacity = 1}));
    EXPECT_EQ(cellOf(berlin(6, 20)).look().borderWidth, 2.5);

    press(Qt::Key_Right);
    EXPECT_EQ(focused(), berlin(6, 21));
    press(Qt::Key_Up, 3);
    EXPECT_EQ(focused(), berlin(5, 31));
    // The neighbouring month's day holds the focus, and Return there only focuses it.
    EXPECT_TRUE(cellOf(berlin(5, 31)).state().isFocused);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), berlin(5, 31));
    EXPECT_EQ(model->selectedCalendarDay(), std::nullopt);
    press(Qt::Key_Left);
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), berlin(6, 6));

    // Losing the focus hides the mark; the model keeps the day.
    view->grid().setFocused(false);
    EXPECT_FALSE(cellOf(berlin(6, 6)).state().isFocused);
    EXPECT_EQ(focused(), berlin(6, 6));
}

// An arrow changes the month only when its target lies outside the page, not when it lands on
// padding. Going back, the focus lands on the last day of the month reached; going forward, on its
// first day, whatever column it came from.
TEST_F(HistoryCalendarTest, PastTheFirstOrLastCellTheFocusCrossesOnlyIntoAllowedMonths)
{
    focusGrid();
    // June is the current month: Down from the last row goes nowhere.
    press(Qt::Key_Down, 2);
    EXPECT_EQ(focused(), berlin(6, 27));
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), berlin(6, 27));
    EXPECT_EQ(view->monthTitle().text(), QStringLiteral("June 2024"));

    // Up from the first row reaches back into May at its last day.
    press(Qt::Key_Up, 4);
    EXPECT_EQ(focused(), berlin(5, 30));
    press(Qt::Key_Up);
    EXPECT_EQ(view->monthTitle().text(), QStringLiteral("May 2024"));
    EXPECT_EQ(focused(), berlin(5, 31));
    EXPECT_TRUE(view->grid().hasFocus());

    // Left from April's first cell: April holds the oldest day, so nothing happens.
    press(Qt::Key_Up, 5);
    EXPECT_EQ(view->monthTitle().text(), QStringLiteral("April 2024"));
    EXPECT_EQ(focused(), berlin(4, 30));
    // This goes from 30 April to the 2nd, then left to the 1st. The second Left and the Up both
    // point before the page's start and are ignored.
    press(Qt::Key_Up, 4);
    press(Qt::Key_Left, 2);
    press(Qt::Key_Up);
    EXPECT_EQ(focused(), berlin(4, 1));
    EXPECT_EQ(view->monthTitle().text(), QStringLiteral("April 2024"));

    // Right past April's last cell (Sunday 5 May) moves on to May's first day.
    press(Qt::Key_Down, 4);
    press(Qt::Key_Right, 6);
    EXPECT_EQ(focused(), berlin(5, 5));
    press(Qt::Key_Right);
    EXPECT_EQ(view->monthTitle().text(), QStringLiteral("May 2024"));
    EXPECT_EQ(focused(), berlin(5, 1));
}

// Distinguishes isShown, which turns false as soon as the day is closed, from isVisible, which
// stays true until the fade out has ended.
TEST_F(HistoryCalendarTest, ReturnOrAClickOpensADayWithSessionsAndAgainClosesIt)
{
    focusGrid();
    HistoryDayPanel& panel = view->dayPanel();
    EXPECT_FALSE(panel.isVisible());

    press(Qt::Key_Return);
    EXPECT_EQ(model->selectedCalendarDay(), berlin(6, 20));
    EXPECT_TRUE(panel.isShown());
    EXPECT_TRUE(cellOf(berlin(6, 20)).state().isSelected);
    press(Qt::Key_Space);
    EXPECT_EQ(model->selectedCalendarDay(), std::nullopt);
    EXPECT_FALSE(panel.isShown());

    // A day without sessions takes the focus and nothing else, by key or by click.
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    EXPECT_EQ(model->selectedCalendarDay(), std::nullopt);
    EXPECT_FALSE(cellOf(berlin(6, 21)).isEnabled());
    // The cell of a day without sessions is disabled, so this click doesn't move the focus from 21
    // June, where the arrow left it.
    QTest::mouseClick(&cellOf(berlin(6, 12)), Qt::LeftButton);
    EXPECT_EQ(focused(), berlin(6, 21));

    QTest::mouseClick(&cellOf(berlin(6, 3)), Qt::LeftButton);
    EXPECT_EQ(model->selectedCalendarDay(), berlin(6, 3));
    EXPECT_EQ(focused(), berlin(6, 3));
    EXPECT_TRUE(panel.isShown());
    QTest::mouseClick(&cellOf(berlin(6, 3)), Qt::LeftButton);
    EXPECT_FALSE(panel.isShown());
}

// One cell, 20 June, is today, then also selected and focused, so each state has to win over those
// below it. Focus is told apart by width as well, 2.5 against 1.5. Taking the focus away uncovers
// the selection's stroke, not today's, since the day is still selected.
TEST_F(HistoryCalendarTest, TheStrokeMarksFocusBeforeSelectionBeforeToday)
{
    const CalendarCellInk teal{.color = Color::accentTeal, .opacity = 1};
    const CalendarCellInk selectedTeal{.color = Color::accentTeal, .opacity = 0.7};
    const CalendarCellInk todayInk{.color = Color::primaryLabel, .opacity = 0.35};
    EXPECT_EQ(cellOf(berlin(6, 20)).look().border, todayInk);
    EXPECT_EQ(cellOf(berlin(6, 20)).look().borderWidth, 1.5);
    EXPECT_EQ(cellOf(berlin(6, 19)).look().borderWidth, 0);

    focusGrid();
    press(Qt::Key_Return);
    EXPECT_EQ(cellOf(berlin(6, 20)).look().border, teal);
    EXPECT_EQ(cellOf(berlin(6, 20)).look().borderWidth, 2.5);
    view->grid().setFocused(false);
    EXPECT_EQ(cellOf(berlin(6, 20)).look().border, selectedTeal);
    EXPECT_EQ(cellOf(berlin(6, 20)).look().borderWidth, 1.5);
}

// June is the current month and April holds the oldest session, so the buttons can go from June to
// April and no further. Going there and back covers both ends.
TEST_F(HistoryCalendarTest, TheMonthButtonsStopAtBothEndsAndAMoveClearsSelectionAndFocus)
{
    QAbstractButton& previous = view->previousMonthButton();
    QAbstractButton& next = view->nextMonthButton();
    EXPECT_TRUE(previous.isEnabled());
    EXPECT_FALSE(next.isEnabled());
    EXPECT_EQ(view->monthSummary().text(), model->monthSummaryText(model->calendarMonth().stats));

    focusGrid();
    press(Qt::Key_Return);
    ASSERT_TRUE(model->selectedCalendarDay());
    // The addresses are kept to prove that the month change reuses the widgets. Rebuilding the
    // grid would drop the keyboard focus and leave a screen reader with elements that no longer
    // exist.
    const QWidget* grid = &view->grid();
    const std::vector<HistoryCalendarCell*> cells = view->cells();
    QAccessibleInterface* gridElement = QAccessible::queryAccessibleInterface(&view->grid());
    // The fifth cell changes its part when the month does. Counted from Monday 27 May it is 31
    // May, padding that must not be spoken. Counted from Monday 29 April it is 3 May, a button at
    // index 2, since the two April days before it are left out.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(cells[4])->role(), QAccessible::NoRole); // 31 May
    EXPECT_EQ(gridElement->indexOfChild(QAccessible::queryAccessibleInterface(cells[4])), -1);
    previous.click();
    EXPECT_EQ(view->monthTitle().text(), QStringLiteral("May 2024"));
    EXPECT_EQ(model->selectedCalendarDay(), std::nullopt);
    EXPECT_EQ(focused(), std::nullopt);
    EXPECT_FALSE(view->dayPanel().isShown());
    // May has as many weeks as June: the same grid and cells show it, and the grid keeps the
    // keyboard focus.
    EXPECT_EQ(&view->grid(), grid);
    EXPECT_EQ(view->cells(), cells);
    EXPECT_TRUE(view->grid().hasFocus());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(cells[4])->role(), QAccessible::Button); // 3 May
    EXPECT_EQ(gridElement->indexOfChild(QAccessible::queryAccessibleInterface(cells[4])), 2);
    EXPECT_EQ(gridElement->childCount(), 31);

    // With no day focused, Return is left to the screen around the grid.
    struct KeySeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            seen = seen || (event->type() == QEvent::KeyPress);
            return false;
        }
    } around;
    view->grid().parentWidget()->installEventFilter(&around);
    // The month change cleared the focused day but not the grid's keyboard focus, so the press
    // still reaches the grid, which then has nothing to act on.
    press(Qt::Key_Return);
    EXPECT_TRUE(around.seen);

    previous.click();
    EXPECT_EQ(view->monthTitle().text(), QStringLiteral("April 2024"));
    EXPECT_FALSE(previous.isEnabled());
    EXPECT_TRUE(next.isEnabled());
    next.click();
    next.click();
    EXPECT_EQ(view->monthTitle().text(), QStringLiteral("June 2024"));
    EXPECT_FALSE(next.isEnabled());

    const auto spoken = [](QWidget& widget, QAccessible::Text kind) {
        return QAccessible::queryAccessibleInterface(&widget)->text(kind);
    };
    EXPECT_EQ(spoken(previous, QAccessible::Name), QStringLiteral("Previous month"));
    EXPECT_EQ(previous.toolTip(), QStringLiteral("Show the previous month"));
    EXPECT_EQ(spoken(next, QAccessible::Name), QStringLiteral("Next month"));
    EXPECT_EQ(next.toolTip(), QStringLiteral("Show the next month"));
}

// Pins both edges of each band: 80 is green while 79 is blue, and 55 is blue while 54 is orange. A
// day monitored for no time is green, unlike a day scoring 0. Padding has the same fill as an
// empty day and is told apart by the opacity of the whole cell.
TEST_F(HistoryCalendarTest, CellsAreFilledByTheScoreBand)
{
    const auto band = [](DynamicColor color) { return CalendarCellInk{.color = color, .opacity = 0.16}; };
    const struct {
        const char* name;
        Date day;
        CalendarCellInk fill;
    } rows[] = {
        {"80", berlin(6, 3), band(Color::goodGreen)},
        {"79", berlin(6, 4), band(Color::scoreBlue)},
        {"55", berlin(6, 5), band(Color::scoreBlue)},
        {"54", berlin(6, 6), band(Color::cautionOrange)},
        {"0", berlin(6, 7), band(Color::cautionOrange)},
        {"monitored for no time", berlin(6, 10), band(Color::goodGreen)},
        {"no sessions", berlin(6, 11), CalendarCellInk{.color = Color::primaryLabel, .opacity = 0.04}},
        {"next month's padding", berlin(5, 31), CalendarCellInk{.color = Color::primaryLabel, .opacity = 0.04}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cellOf(row.day).look().fill, row.fill);
    }
    EXPECT_EQ(cellOf(berlin(5, 31)).cellOpacity(), 0.25);
    EXPECT_EQ(cellOf(berlin(6, 11)).cellOpacity(), 1.0);
}

// The limit is a column of exactly 104. A grid of 764 gives (764 - 36) / 7 = 104 and shows full
// cells; 763 gives about 103.86 and turns them compact, which shortens the cells from 62 to 42 and
// drops the detail line.
TEST_F(HistoryCalendarTest, DensityFollowsTheMeasuredColumnAfterTheLayoutPass)
{
    EXPECT_EQ(historyCalendarCellDensity(104.0), HistoryCalendarCellDensity::regular);
    EXPECT_EQ(historyCalendarCellDensity(103.9), HistoryCalendarCellDensity::compact);
    EXPECT_EQ(historyCalendarColumnWidth(764, 6), 104.0);

    setGridWidth(764);
    EXPECT_EQ(view->density(), HistoryCalendarCellDensity::regular);
    EXPECT_EQ(cellOf(berlin(6, 20)).height(), 62);
    EXPECT_EQ(historyCalendarShownText(cellOf(berlin(6, 20)).state().text, view->density()),
        (HistoryCalendarCellText{.dayNumber = QStringLiteral("20"),
            .score = QStringLiteral("75%"),
            .detail = QStringLiteral("2 sessions \u00B7 50m")}));

    // The resize is applied one turn of the event loop later, not inside it.
    view->resize(view->width() - 1, view->height());
    // Delivers the layout requests alone. The grid thus has its new width while the measurement is
    // still waiting, which is the moment the next two checks need.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_EQ(view->grid().width(), 763);
    EXPECT_EQ(view->density(), HistoryCalendarCellDensity::regular);
    runQueued();
    EXPECT_EQ(view->density(), HistoryCalendarCellDensity::compact);
    EXPECT_EQ(cellOf(berlin(6, 20)).height(), 42);
    EXPECT_EQ(historyCalendarShownText(cellOf(berlin(6, 20)).state().text, view->density()),
        (HistoryCalendarCellText{.dayNumber = QStringLiteral("20"), .score = QStringLiteral("75%"), .detail = {}}));
    // A compact cell of an empty day shows a dash where the score would be.
    EXPECT_EQ(historyCalendarShownText(cellOf(berlin(6, 11)).state().text, view->density()),
        (HistoryCalendarCellText{.dayNumber = QStringLiteral("11"), .score = QStringLiteral("\u2014"), .detail = {}}));
}

TEST_F(HistoryCalendarTest, EachDayOfTheMonthIsOneSpokenElementAndTheRestIsLeftOut)
{
    focusGrid();
    press(Qt::Key_Return);
    const auto element = [this](Date day) { return QAccessible::queryAccessibleInterface(&cellOf(day)); };
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&view->grid());
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("Month grid"));

    QAccessibleInterface* todays = element(berlin(6, 20));
    EXPECT_EQ(todays->role(), QAccessible::Button);
    EXPECT_EQ(todays->text(QAccessible::Name), model->dayAccessibilityLabel(*model->focusedDay()));
    EXPECT_EQ(todays->text(QAccessible::Description), QStringLiteral("Shows this day's sessions"));
    EXPECT_TRUE(todays->state().selected);
    EXPECT_EQ(todays->childCount(), 0);

    QAccessibleInterface* empty = element(berlin(6, 11));
    EXPECT_TRUE(empty->text(QAccessible::Name).endsWith(QStringLiteral(", no sessions recorded")));
    EXPECT_TRUE(empty->text(QAccessible::Description).isEmpty());
    EXPECT_FALSE(empty->state().selected);
    EXPECT_FALSE(cellOf(berlin(5, 31)).isEnabled());

    // The grid's elements are June's thirty days, in order, each named; the padding days of
    // May and July are not among them.
    ASSERT_EQ(grid->childCount(), 30);
    for (int i = 0; i < grid->childCount(); ++i) {
        QAccessibleInterface* day = grid->child(i);
        // Comparing the element's object with the cell shows that the order follows the dates, and
        // that child and indexOfChild agree with each other.
        EXPECT_EQ(day->object(), &cellOf(berlin(6, i + 1)));
        EXPECT_FALSE(day->text(QAccessible::Name).isEmpty()) << i;
        EXPECT_EQ(grid->indexOfChild(day), i);
    }
    EXPECT_EQ(grid->indexOfChild(element(berlin(5, 31))), -1);

    // Nowhere among the calendar's shown elements is the weekday header, or any element
    // without a name but the plain containers that group the others. (Widgets the screen
    // hides, the day card's charts for a day without readings, are reported invisible.)
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(view.get())};
    int seen = 0;
    while (!pending.empty()) {
        QAccessibleInterface* next = pending.back();
        pending.pop_back();
        if (next->state().invisible) {
            continue;
        }
        ++seen;
        EXPECT_EQ(qobject_cast<CalendarWeekdayHeader*>(next->object()), nullptr);
        EXPECT_TRUE(next->role() == QAccessible::Client || !next->text(QAccessible::Name).isEmpty())
            << next->object()->metaObject()->className();
        for (int i = 0; i < next->childCount(); ++i) {
            pending.push_back(next->child(i));
        }
    }
    // Guards against a walk that passed because it reached next to nothing. Likewise, the header
    // must exist as a widget for its absence among the elements to mean anything.
    EXPECT_GT(seen, 30);
    ASSERT_NE(view->findChild<CalendarWeekdayHeader*>(), nullptr);
}

// Sets the day on the model directly, so the panel is shown to follow the model and not just
// clicks in the grid. The score is 2250 good seconds out of 3000, or 75.
TEST_F(HistoryCalendarTest, TheDayPanelSummarisesTheDayAndItsBarsAndRowsOpenSessions)
{
    model->setSelectedCalendarDay(berlin(6, 20));
    HistoryDayPanel& panel = view->dayPanel();
    // Ends the fade first, then lets layout and measurement settle, so that the charts have their
    // bars and final places before they are clicked.
    panel.fade().finish();
    QApplication::processEvents();
    runQueued();

    EXPECT_EQ(panel.ring().score(), 75);
    EXPECT_EQ(panel.titleText().text(), QStringLiteral("Today"));
    EXPECT_EQ(panel.summaryText().text(), QStringLiteral("2 sessions \u00B7 50m \u00B7 0 nudges"));
    EXPECT_TRUE(panel.loadText().text().startsWith(QStringLiteral("Est. added neck load +~")));
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(&panel.summaryCard());
    // The ring and texts are folded into the card's one name, so a screen reader reads the summary
    // in one go and not piece by piece.
    EXPECT_EQ(card->childCount(), 0);
    EXPECT_EQ(card->text(QAccessible::Name),
        QStringLiteral("Posture score, 75 percent, Today, ") + panel.summaryText().text() + QStringLiteral(", ")
            + panel.loadText().text());
    EXPECT_TRUE(panel.timeline().isVisible());
    EXPECT_TRUE(panel.series().isVisible());

    // Newest first.
    ASSERT_EQ(panel.rows().size(), 2u);
    EXPECT_EQ(panel.rows()[0]->session().id, todayLater.id);
    EXPECT_EQ(panel.rows()[1]->session().id, today.id);

    QSignalSpy opened(view.get(), &HistoryCalendarView::sessionActivated);
    const std::vector<DayTimelineBar*> bars = panel.timeline().bars();
    ASSERT_EQ(bars.size(), 2u);
    QTest::mouseClick(bars[0], Qt::LeftButton, {}, bars[0]->rect().center());
    QTest::mouseClick(panel.rows()[0], Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    // The bar is compared with its own session id, so this does not depend on the order of the
    // bars. The rows do have a fixed order, so their click is checked against the later session.
    EXPECT_EQ(opened[0].first().toUuid(), bars[0]->sessionID());
    EXPECT_EQ(opened[1].first().toUuid(), todayLater.id);

    // Another day replaces the content in place.
    DayTimelineChart* timeline = &panel.timeline();
    model->setSelectedCalendarDay(berlin(6, 3));
    EXPECT_EQ(panel.titleText().text(), model->dayTitle(berlin(6, 3)));
    ASSERT_EQ(panel.rows().size(), 1u);
    EXPECT_EQ(&panel.timeline(), timeline);
}

// Both passes make the same moves. With reduced motion no fade may be running after any of them,
// while the panel's content and final visibility are the same. Each pass ends with the panel
// hidden, so the next one starts from the same state.
TEST_F(HistoryCalendarTest, ThePanelFadesInBetweenDaysAndOutUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full motion");
        kit.reduceMotion().setOn(reduced);
        model->setSelectedCalendarDay(berlin(6, 3));
        EXPECT_TRUE(view->dayPanel().isVisible());
        EXPECT_EQ(view->dayPanel().fade().isAnimating(), !reduced);
        view->dayPanel().fade().finish();
        // Another day while one is shown fades in afresh with its own content.
        model->setSelectedCalendarDay(berlin(6, 4));
        EXPECT_EQ(view->dayPanel().fade().isAnimating(), !reduced);
        EXPECT_EQ(view->dayPanel().titleText().text(), model->dayTitle(berlin(6, 4)));
        view->dayPanel().fade().finish();
        // Refreshing the same day must not start a fade, or the panel would flicker on each
        // reload.
        view->dayPanel().refresh();
        EXPECT_FALSE(view->dayPanel().fade().isAnimating()) << "the same day read again";
        model->setSelectedCalendarDay(std::nullopt);
        EXPECT_EQ(view->dayPanel().fade().isAnimating(), !reduced);
        // The day's content stays while it fades out.
        EXPECT_EQ(view->dayPanel().titleText().text(), model->dayTitle(berlin(6, 4)));
        view->dayPanel().fade().finish();
        EXPECT_FALSE(view->dayPanel().isVisible());
    }
}

TEST_F(HistoryCalendarTest, TheHistoryScreenShowsTheCalendarInCalendarMode)
{
    // The fixture's own calendar goes first, so that the screen's calendar is the one following
    // the model.
    view.reset();
    HistoryView screen(kit, *model);
    QSignalSpy opened(&screen, &HistoryView::sessionActivated);
    EXPECT_FALSE(screen.showsCalendar());
    model->setViewMode(HistoryViewMode::calendar);
    EXPECT_TRUE(screen.showsCalendar());
    model->setSelectedCalendarDay(berlin(6, 20));
    // The click travels from the row through the calendar to the screen's own signal. The front
    // row is the newest session, hence the later id.
    screen.calendar().dayPanel().rows().front()->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().first().toUuid(), todayLater.id);
    model->setViewMode(HistoryViewMode::list);
    EXPECT_FALSE(screen.showsCalendar());
}

} // namespace

} // namespace stelvane::test
