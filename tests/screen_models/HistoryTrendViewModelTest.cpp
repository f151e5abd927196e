/*
 * Checks how a trend model turns stored sessions into one point per calendar day of a range and
 * compares that range with the equally long one before it. The fixture clock starts at noon on 18
 * January 2025, and the expected dates follow from it. Sessions are usually stored before the
 * model is built, because a quiet store sends it no signal; later data reaches it through the
 * history revision. Counts of the changed signal show where the model should have done nothing.
 */
#include "app/screen_models/HistoryTrendViewModel.h"

#include "app/foundation/CalendarSource.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "tests/screen_models/HistoryModelFixture.h"
#include "tests/support/TestCalendar.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace stelvane {
namespace {

// Builds an instant from wall time in the named zone. Without an hour it is local midnight, the
// value the model reports for a day, so the tests can compare days by plain equality.
Date local(const char* zone, int year, int month, int day, int hour = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone(QByteArray(zone))));
}

Date berlin(int year, int month, int day, int hour = 0)
{
    return local("Europe/Berlin", year, month, day, hour);
}

// Noon in Berlin, `good` of `monitored` seconds good, at an average load.
PostureSession sessionAt(Date start, double good = 450.0, double monitored = 600.0, double loadKg = 9.5)
{
    // Good and poor time add up to the monitored seconds, which also set the end, so there are no
    // gaps. The defaults, 450 of 600 seconds, score 75.
    return PostureSession{.id = QUuid::createUuid(),
        .startDate = start,
        .endDate = start.addingSeconds(monitored),
        .goodPostureDuration = good,
        .poorPostureDuration = monitored - good,
        .averageNeckLoadKg = loadKg};
}

// The model over the shared history fixture, on Saturday 18 January 2025.
class HistoryTrendViewModelTest : public test::HistoryStoreFixture {
protected:
    HistoryTrendViewModelTest() { m_clock.setWallClock(berlin(2025, 1, 18, 12)); }

    std::unique_ptr<HistoryTrendViewModel> makeModel()
    {
        return std::make_unique<HistoryTrendViewModel>(
            HistoryTrendViewModel::Sources{.history = m_history, .clock = m_clock, .calendars = m_calendars});
    }
};

TEST_F(HistoryTrendViewModelTest, anEmptyHistoryShowsThirtyDaysWithoutData)
{
    const auto model = makeModel();
    EXPECT_EQ(model->dataBounds(), std::nullopt);
    // With no data, today is the one selectable day, yet the default window is not cut to it: it
    // still covers 12 days of December and 18 of January. The previous period ends the day before.
    EXPECT_EQ(model->earliestSelectableDay(), berlin(2025, 1, 18));
    EXPECT_EQ(model->selectableRange(), (DayRange{berlin(2025, 1, 18), berlin(2025, 1, 18)}));
    EXPECT_EQ(model->rangeStart(), berlin(2024, 12, 20));
    EXPECT_EQ(model->rangeEnd(), berlin(2025, 1, 18));
    ASSERT_EQ(model->points().size(), 30);
    ASSERT_EQ(model->previousPoints().size(), 30);
    EXPECT_EQ(model->points().front().day, berlin(2024, 12, 20));
    EXPECT_EQ(model->previousPoints().back().day, berlin(2024, 12, 19));
    EXPECT_FALSE(model->hasAnyData());
    EXPECT_EQ(model->trackedDaysText(), QStringLiteral("0 of 30 days tracked"));
    // The start's year only because the range crosses a year end.
    EXPECT_EQ(model->rangeLabel(), QStringLiteral("Dec 20, 2024 \u2013 Jan 18, 2025"));
    EXPECT_EQ(model->maxAddedNeckLoadKg(), 0.0);
    EXPECT_EQ(model->maxMonitoredMinutes(), 0.0);
    EXPECT_EQ(model->scoreChange(), std::nullopt);
    EXPECT_EQ(model->addedNeckLoadChange(), std::nullopt);
    EXPECT_EQ(model->monitoredMinutesChange(), std::nullopt);
}

TEST_F(HistoryTrendViewModelTest, eachDayBecomesAPointAndThePeriodsAreCompared)
{
    storeQuietly({
        // The previous period: one day scoring 50 at 7.4 kg over 20 minutes.
        sessionAt(berlin(2024, 12, 10, 12), 600.0, 1200.0, 7.4),
        sessionAt(berlin(2025, 1, 10, 12), 1.0, 8.0, 9.4), // 12.5 rounds up
        sessionAt(berlin(2025, 1, 11, 12), 1.0, 3.0, 5.0), // below the neutral load
        sessionAt(berlin(2025, 1, 12, 12), 0.0, 0.0), // nothing monitored: no data
    });
    const auto model = makeModel();

    struct Case {
        int day;
        std::optional<DailyTrendPoint> point;
    };
    // The score is good time as a percentage of monitored time: 1 of 8 seconds is 12.5, rounded to
    // 13, and 1 of 3 is 33. Added load is the part above 5.4 kg, so 9.4 gives 4.0, while 5.0 is
    // held at 0 instead of going negative. The 12th has a session but counts like the empty 13th.
    const Case cases[] = {
        {10, DailyTrendPoint{berlin(2025, 1, 10), 13, 9.4 - 5.4, 8.0 / 60.0, true}},
        {11, DailyTrendPoint{berlin(2025, 1, 11), 33, 0.0, 3.0 / 60.0, true}},
        {12, std::nullopt},
        {13, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model->trackedPoint(berlin(2025, 1, c.day)), c.point) << c.day;
    }
    // Index 0 is 20 December and index 12 is 1 January, so 23 is the 12th. An untracked day keeps
    // its place in the list with just its date set.
    EXPECT_EQ(model->points()[23], (DailyTrendPoint{.day = berlin(2025, 1, 12)}));
    EXPECT_EQ(model->dataBounds(), (DayRange{berlin(2024, 12, 10), berlin(2025, 1, 11)}));
    EXPECT_EQ(model->trackedDaysText(), QStringLiteral("2 of 30 days tracked"));
    EXPECT_DOUBLE_EQ(model->maxAddedNeckLoadKg(), 4.0);
    EXPECT_DOUBLE_EQ(model->maxMonitoredMinutes(), 8.0 / 60.0);

    // The score is averaged as a double: (13 + 33) / 2 against 50.
    EXPECT_DOUBLE_EQ(model->scoreChange().value(), -27.0);
    // Averages run over tracked days, not over all 30: (4.0 + 0.0) / 2 kg against 7.4 - 5.4, and
    // (8 + 3) / 60 / 2 minutes against the one previous day's 20.
    EXPECT_DOUBLE_EQ(model->addedNeckLoadChange().value(), 2.0 - 2.0);
    EXPECT_DOUBLE_EQ(model->monitoredMinutesChange().value(), 11.0 / 120.0 - 20.0);
}

TEST_F(HistoryTrendViewModelTest, theHistorysRevisionRefreshesOnceButMidnightMovesNothing)
{
    const auto model = makeModel();
    QSignalSpy changed(model.get(), &ScreenModel::changed);
    storeQuietly({sessionAt(berlin(2025, 1, 17, 12))});
    m_history.setRevision(m_history.revision() + 1);
    m_history.setRevision(m_history.revision() + 1);
    // Delivers the calls Qt has queued, so that a refresh posted by the revision changes runs
    // before the checks. The two changes must give one signal between them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->historyRevision(), m_history.revision());
    EXPECT_EQ(model->trackedDayCount(), 1);

    // A refresh with nothing new emits nothing, and the window keeps its anchor past midnight.
    m_clock.setWallClock(berlin(2025, 1, 19, 1));
    model->refresh();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->rangeEnd(), berlin(2025, 1, 18));
}

TEST_F(HistoryTrendViewModelTest, theWindowLengthLeavesACustomRangeOnlyWhenItChanges)
{
    storeQuietly({sessionAt(berlin(2024, 10, 20, 12)), sessionAt(berlin(2025, 1, 18, 9))});
    const auto model = makeModel();
    model->setCustomRange(berlin(2025, 1, 5, 15), berlin(2025, 1, 2, 8));
    EXPECT_TRUE(model->isCustomRange());
    EXPECT_EQ(model->rangeLabel(), QStringLiteral("Jan 2 \u2013 Jan 5, 2025"));

    QSignalSpy changed(model.get(), &ScreenModel::changed);
    // The window length is already 30, so this is ignored although the custom range shows 4 days.
    // What counts is the stored length, not the days on show.
    model->setWindowDays(30);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model->isCustomRange());
    EXPECT_EQ(model->rangeDayCount(), 4);

    struct Case {
        int windowDays;
        qint64 points;
        const char* tracked;
    };
    // The rows run in order on one model, and lengths below 1 become 1. Counting back from 5
    // January, 7 days start on 30 December and hold no session; 90 days start on 8 October and
    // take in the session of the 20th.
    const Case cases[] = {{7, 7, "0 of 7 days tracked"}, {0, 1, "0 of 1 day tracked"}, {-3, 1, "0 of 1 day tracked"},
        {90, 90, "1 of 90 days tracked"}};
    for (const Case& c : cases) {
        model->setWindowDays(c.windowDays);
        EXPECT_FALSE(model->isCustomRange());
        // The window ends where the custom range ended.
        EXPECT_EQ(model->rangeEnd(), berlin(2025, 1, 5)) << c.windowDays;
        EXPECT_EQ(model->rangeDayCount(), c.points) << c.windowDays;
        EXPECT_EQ(model->points().size(), c.points) << c.windowDays;
        EXPECT_EQ(model->trackedDaysText(), QString::fromUtf8(c.tracked)) << c.windowDays;
    }

    model->setWindowDays(1);
    model->applyWindow(berlin(2025, 1, 18, 20));
    EXPECT_EQ(model->trackedDaysText(), QStringLiteral("1 of 1 day tracked"));
    EXPECT_EQ(model->rangeLabel(), QStringLiteral("Jan 18, 2025"));
}

TEST_F(HistoryTrendViewModelTest, shiftsKeepTheLengthWithinTheSelectableDays)
{
    // The default window starts on 20 December, ten days after the first tracked day.
    storeQuietly({sessionAt(berlin(2024, 12, 10, 12))});
    const auto model = makeModel();

    // A full step back would start on 20 November, before the first tracked day. The range stops
    // at 10 December and keeps its 30 days, so it moves by 10 instead of shrinking.
    model->shiftRange(-model->rangeDayCount());
    EXPECT_EQ(model->rangeStart(), berlin(2024, 12, 10));
    EXPECT_EQ(model->rangeEnd(), berlin(2025, 1, 8));
    EXPECT_EQ(model->points().size(), 30);
    EXPECT_EQ(model->trackedDayCount(), 1);

    model->shiftRange(model->rangeDayCount());
    EXPECT_EQ(model->rangeEnd(), berlin(2025, 1, 18));
    EXPECT_EQ(model->rangeStart(), berlin(2024, 12, 20));

    // Already ending today: nothing moves and nothing is read again, so the quiet store stays
    // unseen.
    storeQuietly({sessionAt(berlin(2025, 1, 17, 12))});
    QSignalSpy changed(model.get(), &ScreenModel::changed);
    model->shiftRange(model->rangeDayCount());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model->trackedDayCount(), 0);

    // A range longer than the selectable days ends today; its start stays before the first day.
    model->setWindowDays(90);
    // The selectable days are 40, from 10 December to 18 January. With the end held at today, the
    // 90 days start on 21 October.
    model->shiftRange(-90);
    EXPECT_EQ(model->rangeEnd(), berlin(2025, 1, 18));
    EXPECT_EQ(model->rangeDayCount(), 90);
}

TEST_F(HistoryTrendViewModelTest, aCustomRangeIsClampedAndOrdered)
{
    storeQuietly({sessionAt(berlin(2025, 1, 10, 12))});
    const auto model = makeModel();

    model->setCustomRange(berlin(2025, 1, 16, 23), berlin(2025, 1, 12, 1));
    const DayRange forward{model->rangeStart(), model->rangeEnd()};
    model->setCustomRange(berlin(2025, 1, 12, 1), berlin(2025, 1, 16, 23));
    EXPECT_EQ((DayRange{model->rangeStart(), model->rangeEnd()}), forward);
    EXPECT_EQ(forward, (DayRange{berlin(2025, 1, 12), berlin(2025, 1, 16)}));

    // Before the first tracked day and after today.
    model->setCustomRange(berlin(2024, 6, 1), berlin(2025, 3, 1));
    EXPECT_EQ((DayRange{model->rangeStart(), model->rangeEnd()}), (DayRange{berlin(2025, 1, 10), berlin(2025, 1, 18)}));

    // Both ends lie before the first tracked day, so both are clamped to it and the range becomes
    // that single day instead of an empty one.
    model->setCustomRange(berlin(2024, 6, 1), berlin(2024, 12, 1));
    EXPECT_EQ(model->rangeStart(), berlin(2025, 1, 10));
    EXPECT_EQ(model->rangeEnd(), berlin(2025, 1, 10));
    EXPECT_EQ(model->rangeLabel(), QStringLiteral("Jan 10, 2025"));
    EXPECT_EQ(model->trackedDaysText(), QStringLiteral("1 of 1 day tracked"));
    EXPECT_TRUE(model->isCustomRange());
}

// Noon in Berlin is six in the morning in New York: the same calendar days.
TEST_F(HistoryTrendViewModelTest, aNewTimeZoneKeepsTheSameDaysTracked)
{
    storeQuietly(
        {sessionAt(berlin(2025, 1, 10, 12)), sessionAt(berlin(2025, 1, 12, 12)), sessionAt(berlin(2025, 1, 15, 12))});
    const auto model = makeModel();
    model->setCustomRange(berlin(2025, 1, 10), berlin(2025, 1, 16));
    ASSERT_EQ(model->trackedDayCount(), 3);

    // The range must keep its calendar dates, not its instants: midnight on the 10th comes six
    // hours later in New York than in Berlin. The model is read below without delivering queued
    // events first.
    m_zone = "America/New_York";
    ASSERT_TRUE(m_calendars.reload());
    EXPECT_EQ(model->rangeStart(), local("America/New_York", 2025, 1, 10));
    EXPECT_EQ(model->rangeEnd(), local("America/New_York", 2025, 1, 16));
    EXPECT_EQ(model->trackedDayCount(), 3);
    EXPECT_TRUE(model->trackedPoint(local("America/New_York", 2025, 1, 12)).has_value());
    EXPECT_EQ(model->rangeLabel(), QStringLiteral("Jan 10 \u2013 Jan 16, 2025"));
}

} // namespace
} // namespace stelvane
