/*
 * Checks the bookkeeping of a session on its own, with timestamps and pitches passed in directly.
 * account() turns the gap since the last sample into good or poor time and updates the smoothed
 * drop and the neck load; recordSeriesPoint() then takes those figures into the series when a
 * point is due, so it has to follow account(). record() finally turns the totals into a stored
 * session. Most tests begin from started(), whose first sample sets the clock without adding time.
 */
#include "app/engine/SessionAccounting.h"
#include "app/model/NeckLoad.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace stelvane {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

// A session measured from baseline 0, one sample already taken at t = 100.
SessionAccounting started()
{
    SessionAccounting accounting;
    accounting.reset();
    accounting.restartReporting(0.0);
    // This sample also feeds 0.0 to the smoother, so a later pitch is blended and not passed
    // through: a following 0.2 is reported as 0.04.
    accounting.account(100.0, 0.0, PostureContext::upright, false);
    return accounting;
}

TEST(SessionAccounting, CountsOnlyGapsUpToTwoSeconds)
{
    const struct {
        const char* name;
        double gap;
        double accounted;
    } rows[] = {
        {"short", 0.25, 0.25},
        {"two seconds", 2.0, 2.0},
        {"over two", 2.1, 0.0},
        {"repeated", 0.0, 0.0},
        {"backwards", -1.0, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SessionAccounting accounting = started();
        EXPECT_EQ(accounting.figures().monitored(), 0.0) << "the first sample accounts nothing";
        accounting.account(100.0 + row.gap, 0.0, PostureContext::upright, false);
        EXPECT_EQ(accounting.figures().goodPostureDuration, row.accounted);
        EXPECT_EQ(accounting.figures().currentGoodStreak, row.accounted);
        // The timestamp moves even when the gap was not counted, and also backwards, here to 99.0.
        // Otherwise one odd sample would spoil the gaps after it.
        EXPECT_EQ(accounting.lastSampleTimestamp(), 100.0 + row.gap) << "the next gap counts from here";
    }

    // After a pause or a reload the next sample accounts nothing; after a moving head the gap
    // counts from the moving sample.
    SessionAccounting accounting = started();
    accounting.forgetLastSample();
    accounting.account(101.0, 0.0, PostureContext::upright, false);
    EXPECT_EQ(accounting.figures().monitored(), 0.0);
    // Time at 102.5 is noted without being counted, so the next sample adds 103.0 - 102.5 = 0.5 s.
    // Measured from 101.0 it would have added 2.0 s.
    accounting.noteUnjudged(102.5);
    accounting.account(103.0, 0.0, PostureContext::upright, false);
    EXPECT_EQ(accounting.figures().monitored(), 0.5);
}

TEST(SessionAccounting, StreaksFollowGoodAndPoorTime)
{
    SessionAccounting accounting = started();
    double t = 100.0;
    const auto run = [&](bool poor, int seconds) {
        for (int i = 0; i < seconds; ++i) {
            accounting.account(t += 1.0, 0.0, PostureContext::upright, poor);
        }
    };
    run(false, 5);
    run(true, 3);
    run(false, 2);
    // The runs of 5 good, 3 poor and 2 good seconds add up to 7 good and 3 poor. The poor run
    // ended the first good streak, so the current one is 2 while the longest remains 5.
    const SessionAccounting::Figures& f = accounting.figures();
    EXPECT_EQ(f.goodPostureDuration, 7.0);
    EXPECT_EQ(f.poorPostureDuration, 3.0);
    EXPECT_EQ(f.currentGoodStreak, 2.0);
    EXPECT_EQ(f.currentPoorStreak, 0.0);
    EXPECT_EQ(f.longestGoodStreak, 5.0);
    EXPECT_EQ(f.longestPoorStreak, 3.0);

    run(false, 4);
    EXPECT_EQ(accounting.figures().longestGoodStreak, 6.0) << "a running streak already counts";
    accounting.setFigures(SessionAccounting::Figures{.currentGoodStreak = 9.0, .longestGoodStreak = 6.0});
    // Sets a state in which the current streak of 9 has not yet reached the longest one; closing
    // has to carry it over.
    accounting.closeStreaks();
    EXPECT_EQ(accounting.figures().longestGoodStreak, 9.0);
}

TEST(SessionAccounting, ReportsTheSmoothedDropAndItsLoad)
{
    // For the smoothed row, 0.5 passes through and 0.0 is then blended in: 0.8 · 0.5 + 0.2 · 0.0 =
    // 0.4. The context changes the load but not the reported drop, so reclined and uncalibrated
    // still report 0.5.
    const struct {
        const char* name;
        double baseline;
        std::vector<double> pitches;
        PostureContext context;
        double delta;
        double load;
    } rows[] = {
        // The first input passes through, later ones are blended in with weight 0.2.
        {"smoothed", 0.0, {0.5, 0.0}, PostureContext::upright, 0.4, estimatedNeckLoadKg(0.4)},
        {"from the baseline", 0.1, {0.3}, PostureContext::upright, 0.2, estimatedNeckLoadKg(0.2)},
        {"looking up is level", 0.0, {-0.3}, PostureContext::upright, -0.3, neutralNeckLoadKg},
        {"reclined is level", 0.0, {0.5}, PostureContext::reclined, 0.5, neutralNeckLoadKg},
        {"uncalibrated is level", 0.0, {0.5}, PostureContext::uncalibrated, 0.5, neutralNeckLoadKg},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SessionAccounting accounting;
        accounting.restartReporting(row.baseline);
        double t = 0.0;
        for (double pitch : row.pitches) {
            accounting.account(t += 1.0, pitch, row.context, false);
        }
        EXPECT_NEAR(accounting.figures().currentPitchDelta, row.delta, 1e-12);
        EXPECT_NEAR(accounting.figures().currentNeckLoadKg, row.load, 1e-12);
    }

    // A drop that is not a number counts as level; the peak never falls.
    SessionAccounting accounting;
    accounting.account(1.0, 0.5, PostureContext::upright, false);
    const double peak = accounting.figures().peakNeckLoadKg;
    EXPECT_EQ(peak, estimatedNeckLoadKg(0.5));
    // Drops the smoothed 0.5, so that the next pitch is reported by itself. The peak load has to
    // survive this restart, since it belongs to the whole session.
    accounting.restartReporting(0.0);
    accounting.account(2.0, std::numeric_limits<double>::quiet_NaN(), PostureContext::upright, false);
    EXPECT_EQ(accounting.figures().currentNeckLoadKg, neutralNeckLoadKg);
    EXPECT_EQ(accounting.figures().peakNeckLoadKg, peak);
}

TEST(SessionAccounting, AddsASeriesPointEveryFiveMonitoredSeconds)
{
    SessionAccounting accounting = started();
    // Adds the point at 0 s, while the figures still show the level first sample. That is why the
    // series below starts with a pitch of exactly 0.
    accounting.recordSeriesPoint();
    double t = 100.0;
    // 23 s of samples every 0.5 s, then 9 s in 3 s gaps, which account nothing.
    for (int i = 0; i < 46; ++i) {
        accounting.account(t += 0.5, 0.2, PostureContext::upright, false);
        // A point is due at about one sample in ten, and the other calls leave the series alone.
        // The size before the call tells which case this was.
        const qsizetype points = accounting.series().size();
        accounting.recordSeriesPoint();
        if (accounting.series().size() > points) {
            // A point shows the figures of the sample that added it.
            EXPECT_NEAR(accounting.series().back().pitchDegrees, accounting.figures().currentPitchDelta / degree, 1e-9);
            EXPECT_EQ(accounting.series().back().neckLoadKg, accounting.figures().currentNeckLoadKg);
        }
    }
    for (int i = 0; i < 3; ++i) {
        accounting.account(t += 3.0, 0.2, PostureContext::upright, false);
        accounting.recordSeriesPoint();
    }
    const QList<SessionSample>& series = accounting.series();
    ASSERT_EQ(series.size(), 5);
    for (qsizetype i = 0; i < series.size(); ++i) {
        EXPECT_EQ(series[i].elapsed, 5.0 * static_cast<double>(i));
    }
    EXPECT_EQ(series[0].pitchDegrees, 0.0);
}

TEST(SessionAccounting, RecordsTheSessionOnlyWhenTimeWasMonitored)
{
    const Date start{1000.0};
    SessionAccounting idle = started();
    // Three warnings and a break do not make a session worth storing when no time was counted.
    EXPECT_FALSE(idle.record(start, Date{2000.0}, 3, 1, SensitivityLevel::strict).has_value());

    SessionAccounting accounting = started();
    accounting.account(101.0, 0.2, PostureContext::upright, false); // 1 s good
    accounting.account(103.0, 0.2, PostureContext::reclined, true); // 2 s poor at the level load
    accounting.recordSeriesPoint();
    const SessionAccounting::Figures& f = accounting.figures();

    const struct {
        // The session ends at its last sample, but not before its start: a last sample at 900 with
        // a start at 1000 gives an end of 1000.
        const char* name;
        Date lastSample;
        Date end;
    } ends[] = {
        {"after the start", Date{1500.0}, Date{1500.0}},
        {"at the start", start, start},
        {"before the start", Date{900.0}, start},
    };
    for (const auto& row : ends) {
        SCOPED_TRACE(row.name);
        const auto record = accounting.record(start, row.lastSample, 4, 2, SensitivityLevel::strict);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->startDate, start);
        EXPECT_EQ(record->endDate, row.end);
        EXPECT_EQ(record->goodPostureDuration, 1.0);
        EXPECT_EQ(record->poorPostureDuration, 2.0);
        EXPECT_EQ(record->warningCount, 4);
        EXPECT_EQ(record->breaksTaken, 2);
        EXPECT_EQ(record->longestPoorStreak, 2.0);
        EXPECT_EQ(record->sensitivityRaw, QStringLiteral("strict"));
        // The 3.0 here is the number of samples, including the one from started(): 0.0, 0.04 and
        // 0.072. In the next line it is the 3 monitored seconds, so the two means divide by
        // different things that happen to be equal.
        EXPECT_EQ(record->averagePitchDelta, f.pitchDeltaSum / 3.0) << "a plain mean over counted samples";
        EXPECT_EQ(record->averageNeckLoadKg, f.neckLoadWeightedSum / 3.0) << "weighted by time";
        // The good second was at a smoothed drop of 0.04, and the two poor seconds count as level
        // because they were reclined.
        EXPECT_DOUBLE_EQ(record->averageNeckLoadKg, (estimatedNeckLoadKg(0.04) + 2.0 * neutralNeckLoadKg) / 3.0);
        EXPECT_EQ(record->samples(), accounting.series());
    }

    // A mean that is not finite is stored as 0, and a series that cannot be encoded as none.
    accounting.setFigures(SessionAccounting::Figures{.goodPostureDuration = 10.0,
        .pitchDeltaSum = std::numeric_limits<double>::infinity(),
        .pitchDeltaCount = 2,
        .neckLoadWeightedSum = 54.0});
    // Good time was just set to 10 s, so this further second makes the next point due and the
    // infinite drop gets into the series. Such a value cannot be encoded, and the whole series is
    // then stored as empty, while the session itself is kept.
    accounting.account(104.0, std::numeric_limits<double>::infinity(), PostureContext::reclined, false);
    accounting.recordSeriesPoint();
    const auto odd = accounting.record(start, start, 0, 0, SensitivityLevel::balanced);
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->averagePitchDelta, 0.0);
    EXPECT_TRUE(odd->sampleSeriesData.isEmpty());
}

TEST(SessionAccounting, SavedSeriesIsThinnedToSixHundredPoints)
{
    SessionAccounting accounting = started();
    accounting.recordSeriesPoint();
    double t = 100.0;
    // 3,500 s of monitored time gives 701 points, thinned to every second one.
    for (int i = 0; i < 3500; ++i) {
        accounting.account(t += 1.0, 0.1, PostureContext::upright, false);
        accounting.recordSeriesPoint();
    }
    // One point at 0 s and one for each 5 of the 3,500 seconds. Keeping every second one of 701
    // leaves 351, at positions 0, 2 and so on up to 700, so the last point is kept.
    ASSERT_EQ(accounting.series().size(), 701);
    const auto record = accounting.record(Date{0.0}, Date{3500.0}, 0, 0, SensitivityLevel::balanced);
    ASSERT_TRUE(record.has_value());
    const QList<SessionSample> saved = record->samples();
    EXPECT_EQ(saved, SessionAccounting::downsampleSeries(accounting.series(), SessionAccounting::savedSeriesLimit));
    EXPECT_EQ(saved.size(), 351);
    EXPECT_EQ(saved.back(), accounting.series().back());
}

} // namespace
} // namespace stelvane
