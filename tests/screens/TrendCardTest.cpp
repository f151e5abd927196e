/*
 * Runs the trend card over its model and a temporary store and checks that the two stay in step.
 * Clicks, menu actions and calls on the model change the range; the tests then read the range from
 * the model, and the pointed day, texts and popovers from the card. Sessions are usually stored
 * before the card is built, since it reads the store on coming on screen. The last test covers the
 * text functions alone, without a card.
 */
#include "app/screens/history/TrendCard.h"
#include "app/screen_models/HistoryTrendViewModel.h"
#include "app/screens/history/TrendCalendarDayButton.h"
#include "app/screens/history/TrendCalendarMonth.h"
#include "app/screens/history/TrendCardTexts.h"
#include "app/screens/history/TrendEmptyState.h"
#include "app/screens/history/TrendRangePanel.h"
#include "app/screens/history/TrendWindowMenuButton.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/SegmentedPicker.h"
#include "app/ui_kit/TextButton.h"
#include "app/ui_kit/TrendChartView.h"
#include "tests/screen_models/HistoryModelFixture.h"

#include <QAction>
#include <QGraphicsEffect>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace stelvane {
namespace {

using test::berlin;

// The card over the trend model on a temporary store, on Thursday 20 June 2024 in Berlin.
class TrendCardTest : public test::HistoryStoreFixture {
protected:
    // Ten minutes at 10:00 on each given day of 2024.
    void record(std::initializer_list<std::pair<int, int>> days)
    {
        QList<PostureSession> sessions;
        for (const auto& [month, day] : days) {
            sessions.append(test::sessionAt(berlin(month, day, 10)));
        }
        storeQuietly(sessions);
    }

    TrendCard& makeCard()
    {
        // The card is given the model, so the model comes first. Meant for one call in a test: a
        // second would replace the model while the earlier card still stands on it.
        m_model = std::make_unique<HistoryTrendViewModel>(
            HistoryTrendViewModel::Sources{.history = m_history, .clock = m_clock, .calendars = m_calendars});
        m_card = std::make_unique<TrendCard>(m_kit, m_clock, *m_model);
        m_card->resize(640, 480);
        m_card->show();
        return *m_card;
    }

    // Read from the model and not the card, so it tells whether a click on the card got through.
    // Both days count: 6 to 12 June is seven days.
    DayRange range() const { return {m_model->rangeStart(), m_model->rangeEnd()}; }

    // Clicks the day of the open panel's calendar.
    void clickDay(TrendRangePanel& panel, Date day)
    {
        // The day must be on the page the panel shows. A failed assertion here ends this helper
        // and not the test, which runs on with the click not made.
        for (TrendCalendarDayButton* button : panel.calendar().dayButtons()) {
            if (button->day().cell.date == day) {
                ASSERT_TRUE(button->isEnabled());
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no cell for the day";
    }

    KitEnvironment m_kit;
    std::unique_ptr<HistoryTrendViewModel> m_model;
    // Declared after the model and the environment so that it is destroyed before what it uses.
    std::unique_ptr<TrendCard> m_card;
};

TEST_F(TrendCardTest, presetsChangeOnlyADifferentLengthAndKeepThePointedDay)
{
    record({{5, 2}, {6, 3}, {6, 10}});
    TrendCard& card = makeCard();
    TrendWindowMenuButton& menu = card.windowMenu();
    EXPECT_EQ(menu.text(), QStringLiteral("30 days"));
    EXPECT_FALSE(menu.presetAction(1)->icon().isNull());
    card.chart().setSelectedDate(berlin(6, 10, 15));

    const DayRange thirty = range();
    menu.presetAction(1)->trigger();
    EXPECT_EQ(range(), thirty);

    // The ends are given latest first, and 12 June is still the end, as the 7-day range below
    // shows.
    m_model->setCustomRange(berlin(6, 12), berlin(6, 1));
    const DayRange custom = range();
    EXPECT_EQ(menu.text(), QStringLiteral("Custom"));
    // The length behind the custom range is still 30 days, so choosing 30 changes nothing and the
    // custom range stays.
    menu.presetAction(1)->trigger();
    EXPECT_TRUE(m_model->isCustomRange());
    EXPECT_EQ(range(), custom);
    EXPECT_TRUE(menu.presetAction(1)->icon().isNull());
    EXPECT_FALSE(menu.customRangeAction()->icon().isNull());

    menu.presetAction(0)->trigger();
    EXPECT_FALSE(m_model->isCustomRange());
    // Seven days counted back from the custom range's end, not from today.
    EXPECT_EQ(range(), (DayRange{berlin(6, 6), berlin(6, 12)}));
    EXPECT_EQ(menu.text(), QStringLiteral("7 days"));
    EXPECT_FALSE(menu.presetAction(0)->icon().isNull());
    EXPECT_TRUE(menu.customRangeAction()->icon().isNull());
    EXPECT_EQ(card.selectedDate(), berlin(6, 10, 15));
}

TEST_F(TrendCardTest, theArrowsMoveByTheRangeWithinTheRecordedDaysAndDropThePointedDay)
{
    record({{5, 15}, {6, 3}});
    TrendCard& card = makeCard();
    m_model->setCustomRange(berlin(6, 11), berlin(6, 20)); // ten days ending today
    EXPECT_TRUE(card.earlierButton().isEnabled());
    EXPECT_FALSE(card.laterButton().isEnabled());

    card.chart().setSelectedDate(berlin(6, 3, 12));
    card.earlierButton().click();
    EXPECT_EQ(range(), (DayRange{berlin(6, 1), berlin(6, 10)}));
    EXPECT_EQ(card.selectedDate(), std::nullopt);
    EXPECT_TRUE(card.laterButton().isEnabled());

    // Ten days back is 22 to 31 May. Ten more would be 12 to 21 May, before the first recorded
    // day, so the range stops at 15 to 24 May.
    card.earlierButton().click();
    card.earlierButton().click(); // stops on the first recorded day, keeping the length
    EXPECT_EQ(range(), (DayRange{berlin(5, 15), berlin(5, 24)}));
    EXPECT_FALSE(card.earlierButton().isEnabled());

    card.chart().setSelectedDate(berlin(5, 15, 12));
    card.laterButton().click();
    // Forward by the full ten days from the stop, not back through the earlier steps: 15 May
    // becomes 25 May and 24 May becomes 3 June.
    EXPECT_EQ(range(), (DayRange{berlin(5, 25), berlin(6, 3)}));
    EXPECT_EQ(card.selectedDate(), std::nullopt);
}

TEST_F(TrendCardTest, anEmptyRangeShowsTheEmptyStateUnderTheControls)
{
    TrendCard& card = makeCard();
    // Stored when the card is already built, and on a day outside the 30 shown, 22 May to 20 June.
    record({{4, 2}});
    card.hide();
    card.show(); // coming on screen again reads the store
    EXPECT_EQ(card.trackedDaysText(), QStringLiteral("0 of 30 days tracked"));
    // isHidden() tells the widget's own state; isVisible(), used for the controls below, also
    // needs the parents to be on screen.
    EXPECT_TRUE(card.chart().isHidden());
    EXPECT_FALSE(card.emptyState().isHidden());
    for (QWidget* control : std::initializer_list<QWidget*>{
             &card.windowMenu(), &card.earlierButton(), &card.jumpButton(), &card.metricPicker()}) {
        EXPECT_TRUE(control->isVisible());
    }
    EXPECT_TRUE(card.earlierButton().isEnabled());

    // A range with a recorded day brings the chart back.
    card.openJumpPicker();
    // 30 days ending on 10 April start on 12 March, so 2 April is among them.
    m_model->applyWindow(berlin(4, 10));
    EXPECT_FALSE(card.chart().isHidden());
    EXPECT_TRUE(card.emptyState().isHidden());
    EXPECT_EQ(card.trackedDaysText(), QStringLiteral("1 of 30 days tracked"));
}

TEST_F(TrendCardTest, aDayChosenToJumpToEndsACustomRangeAndEndsTheWindow)
{
    record({{3, 1}, {5, 20}});
    TrendCard& card = makeCard();
    m_model->setCustomRange(berlin(6, 1), berlin(6, 5));
    card.chart().setSelectedDate(berlin(6, 3, 12));

    card.openJumpPicker();
    EXPECT_TRUE(card.showsJumpPicker());
    TrendRangePanel& panel = card.jumpPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.title(), QStringLiteral("Jump to date"));
    EXPECT_TRUE(panel.shownTexts().isEmpty());
    // The range shown is highlighted.
    EXPECT_EQ(panel.calendar().highlight(), (TrendCalendarHighlight{berlin(6, 1), berlin(6, 5)}));

    clickDay(panel, berlin(6, 14));
    EXPECT_FALSE(m_model->isCustomRange());
    // The chosen day ends a window of 30 days, the length from before the custom range, not of the
    // custom range's five.
    EXPECT_EQ(range(), (DayRange{berlin(5, 16), berlin(6, 14)}));
    EXPECT_EQ(card.selectedDate(), std::nullopt);
    EXPECT_FALSE(card.showsJumpPicker());
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(TrendCardTest, aCustomRangeTakesTwoDaysInEitherOrderAndClosingDropsTheFirst)
{
    record({{5, 2}});
    TrendCard& card = makeCard();
    TrendRangePanel& panel = card.customRangePanel();

    card.windowMenu().customRangeAction()->trigger();
    EXPECT_TRUE(card.showsCustomRangePicker());
    EXPECT_EQ(card.pickerMode(), TrendRangePickerMode::customRange);
    EXPECT_EQ(panel.title(), QStringLiteral("Select a range"));
    EXPECT_EQ(panel.shownTexts(), QStringList{QStringLiteral("Pick the start day, then the end day.")});

    clickDay(panel, berlin(6, 12));
    // The first pick sets the start alone; the panel stays open and the range is untouched until
    // the second.
    EXPECT_EQ(card.pendingRangeAnchor(), berlin(6, 12));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.shownTexts(), QStringList{QStringLiteral("Start Jun 12 \u2014 now pick the end day.")});
    // Until the end is picked, the start stands for both ends, so a single day is marked.
    EXPECT_EQ(panel.calendar().highlight(), (TrendCalendarHighlight{berlin(6, 12), berlin(6, 12)}));

    card.chart().setSelectedDate(berlin(6, 3, 12));
    clickDay(panel, berlin(6, 4));
    EXPECT_TRUE(m_model->isCustomRange());
    // 4 June was picked second but comes first, so the two are put in order.
    EXPECT_EQ(range(), (DayRange{berlin(6, 4), berlin(6, 12)}));
    EXPECT_EQ(card.selectedDate(), std::nullopt);
    EXPECT_EQ(card.pendingRangeAnchor(), std::nullopt);
    EXPECT_FALSE(card.showsCustomRangePicker());
    EXPECT_FALSE(panel.isVisible());

    // Closed after the first pick, as a click outside would: the start is dropped.
    card.openCustomRangePicker();
    clickDay(panel, berlin(6, 8));
    panel.close();
    EXPECT_FALSE(card.showsCustomRangePicker());
    EXPECT_EQ(card.pendingRangeAnchor(), std::nullopt);
    EXPECT_EQ(range(), (DayRange{berlin(6, 4), berlin(6, 12)}));
    // Reopening asks for a start again, which it would not if the old one had survived.
    card.openCustomRangePicker();
    EXPECT_EQ(panel.shownTexts(), QStringList{QStringLiteral("Pick the start day, then the end day.")});
}

TEST_F(TrendCardTest, withNothingRecordedBothPopoversShowOnlyTheirTitleAndANote)
{
    TrendCard& card = makeCard();
    for (const auto& [open, panel] : {std::pair{&TrendCard::openJumpPicker, &card.jumpPanel()},
             std::pair{&TrendCard::openCustomRangePicker, &card.customRangePanel()}}) {
        (card.*open)();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->showsCalendar());
        EXPECT_EQ(panel->shownTexts(), QStringList{QStringLiteral("Available once you've recorded a session.")});
        // The note and the padding on either side set the width; with no calendar, nothing else
        // takes part.
        EXPECT_EQ(panel->width(), 2 * TrendRangePanel::padding + TrendRangePanel::noteWidth);
        panel->close();
    }
    // Without a recorded day there is no first day to move back to, and the range already ends
    // today.
    EXPECT_FALSE(card.earlierButton().isEnabled());
    EXPECT_FALSE(card.laterButton().isEnabled());
}

TEST_F(TrendCardTest, aPopoverOpensOnTheMonthOfTheRangeEndAndClosesWhenTheEndMoves)
{
    record({{2, 5}});
    TrendCard& card = makeCard();
    m_model->applyWindow(berlin(4, 9));
    EXPECT_EQ(card.visibleMonth(), berlin(6, 20)); // today until a popover opens

    card.openJumpPicker();
    EXPECT_EQ(card.visibleMonth(), berlin(4, 9));
    EXPECT_EQ(card.jumpPanel().calendar().monthTitle(), QStringLiteral("April 2024"));
    card.jumpPanel().calendar().moveMonth(-1);
    // Paging puts the first of the month here, where opening had put the range end.
    EXPECT_EQ(card.visibleMonth(), berlin(3, 1));

    // Moving the start alone keeps it open; any new end closes it.
    m_model->setCustomRange(berlin(3, 1), berlin(4, 9));
    EXPECT_TRUE(card.showsJumpPicker());
    // A shift moves both ends, so it closes the popover although the length stays.
    m_model->shiftRange(-3);
    EXPECT_FALSE(card.showsJumpPicker());
    EXPECT_FALSE(card.jumpPanel().isVisible());

    card.openCustomRangePicker();
    EXPECT_EQ(card.customRangePanel().calendar().monthTitle(), QStringLiteral("April 2024"));
    m_model->setWindowDays(90);
    m_model->applyWindow(berlin(5, 1));
    EXPECT_FALSE(card.showsCustomRangePicker());
}

// At 03:00 on Thursday in Berlin it is still Wednesday evening in New York.
TEST_F(TrendCardTest, thePopoversCalendarsFollowANewTimeZone)
{
    // This is 01:00 UTC, so 21:00 on 19 June in New York. Set before the card is built, so its
    // first today is the Berlin one.
    m_clock.setWallClock(berlin(6, 20, 3));
    record({{5, 2}});
    TrendCard& card = makeCard();
    m_model->applyWindow(berlin(6, 10));
    card.openCustomRangePicker();
    clickDay(card.customRangePanel(), berlin(6, 4));
    const auto cellOf = [](const TrendCalendarMonth& calendar, Date day) -> std::optional<TrendCalendarDay> {
        for (const TrendCalendarDayButton* button : calendar.dayButtons()) {
            if (button->day().cell.date == day) {
                return button->day();
            }
        }
        return std::nullopt;
    };
    ASSERT_TRUE(cellOf(card.customRangePanel().calendar(), berlin(6, 20)).value().today);

    m_zone = "America/New_York";
    ASSERT_TRUE(m_calendars.reload());
    // The same day's midnight comes six hours later in New York than in Berlin, so these
    // comparisons fail if a date is left as the old instant.
    const auto newYork = [](int day) { return test::local("America/New_York", 2024, 6, day); };
    // The same days, the pending start and the open popover stay; today is a day earlier.
    EXPECT_TRUE(card.showsCustomRangePicker());
    EXPECT_EQ(card.pendingRangeAnchor(), newYork(4));
    EXPECT_EQ(card.visibleMonth(), newYork(10));
    // The jump panel has not been opened in this test and has to follow the new zone as well.
    for (const TrendRangePanel* panel : {&card.customRangePanel(), &card.jumpPanel()}) {
        const TrendCalendarMonth& calendar = panel->calendar();
        EXPECT_EQ(calendar.visibleMonth(), newYork(10));
        EXPECT_EQ(calendar.cells().front().date, test::local("America/New_York", 2024, 5, 27));
        const std::optional<TrendCalendarDay> wednesday = cellOf(calendar, newYork(19));
        ASSERT_TRUE(wednesday.has_value());
        EXPECT_TRUE(wednesday->today);
        EXPECT_TRUE(wednesday->selectable);
        const std::optional<TrendCalendarDay> thursday = cellOf(calendar, newYork(20));
        ASSERT_TRUE(thursday.has_value());
        EXPECT_FALSE(thursday->today);
        // In New York Thursday is tomorrow now, so it can no longer be picked.
        EXPECT_FALSE(thursday->selectable);
    }
    EXPECT_TRUE(cellOf(card.customRangePanel().calendar(), newYork(4)).value().selected);

    // The start picked in Berlin time and the end picked in New York time make one range, both
    // ends at New York midnight.
    clickDay(card.customRangePanel(), newYork(12));
    EXPECT_EQ(range(), (DayRange{newYork(4), newYork(12)}));
}

TEST_F(TrendCardTest, theMetricPickerSwitchesTheChartInPlaceAndFadesUnlessMotionIsReduced)
{
    record({{6, 3}});
    TrendCard& card = makeCard();
    const TrendChartView* chart = &card.chart();
    EXPECT_EQ(card.metricPicker().titles(),
        (QList<QString>{QStringLiteral("Posture"), QStringLiteral("Est. neck load"), QStringLiteral("Time")}));

    // Five sixths of the width is the middle of the last of three equal segments: at 300 pixels
    // wide, 250.
    QTest::mouseClick(&card.metricPicker(), Qt::LeftButton, {},
        QPoint(card.metricPicker().width() * 5 / 6, card.metricPicker().height() / 2));
    EXPECT_EQ(card.metric(), TrendMetric::time);
    EXPECT_EQ(card.chart().data().metric, TrendMetric::time);
    EXPECT_EQ(&card.chart(), chart);
    // The fade is done with a graphics effect, which is there while it runs and gone afterwards.
    EXPECT_NE(card.chart().graphicsEffect(), nullptr);
    card.finishTransitions();
    EXPECT_EQ(card.chart().graphicsEffect(), nullptr);

    m_kit.reduceMotion().setOn(true);
    card.setMetric(TrendMetric::load);
    EXPECT_EQ(card.metricPicker().currentIndex(), 1);
    EXPECT_EQ(card.chart().data().metric, TrendMetric::load);
    EXPECT_EQ(card.chart().graphicsEffect(), nullptr);
}

TEST(TrendCardTexts, promptsAndLabelsFollowTheStateAndTheLocale)
{
    const Date june9 = test::berlin(6, 9, 10);
    struct Row {
        const char* name;
        QLocale locale;
        std::optional<Date> pending;
        QString prompt;
    };
    const Row rows[] = {
        {"no start", QLocale(QLocale::English, QLocale::UnitedStates), std::nullopt,
            QStringLiteral("Pick the start day, then the end day.")},
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), june9,
            QStringLiteral("Start Jun 9 \u2014 now pick the end day.")},
        {"en_GB", QLocale(QLocale::English, QLocale::UnitedKingdom), june9,
            QStringLiteral("Start 9 Jun \u2014 now pick the end day.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same zone as the date above, so the day stays 9 June; the locale alone decides the
        // order of day and month.
        const Calendar calendar = test::calendarIn("Europe/Berlin", Qt::Monday, row.locale);
        EXPECT_EQ(trendCustomRangePrompt(row.pending, calendar, LocaleFormat(row.locale)), row.prompt);
    }
    EXPECT_EQ(trendWindowMenuLabel(false, 90), QStringLiteral("90 days"));
    EXPECT_EQ(trendWindowMenuLabel(true, 90), QStringLiteral("Custom"));
    // The length matches, but a custom range leaves the 30-day preset unchecked all the same.
    EXPECT_FALSE(trendPresetChecked(30, true, 30));
}

} // namespace
} // namespace stelvane
