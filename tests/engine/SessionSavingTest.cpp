/*
 * Checks what a stopped session leaves behind: the stored PostureSession record, the history
 * revision, the announcement collected in finishedSessions, and the thinned sample series inside
 * the record. The session tests drive the manager through SessionFixture: they start it, feed it
 * pitches with hold() and sample() on a scheduled clock, stop it and read the result back. Storage
 * is looked at in two ways, since savedRows() stays at 0 when the database refuses an insert while
 * storedSessions() still includes the pending record. The thinning tests call
 * SessionAccounting::downsampleSeries directly and need no session.
 */
#include "app/model/NeckLoad.h"
#include "app/storage/ModelContext.h"
#include "app/storage/SessionBackupRecord.h"
#include "tests/engine/SessionFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace stelvane {
namespace {

using test::SessionFixture;

// Points are 5 s apart and the pitch equals the index, so no two points are equal and a comparison
// catches a pick that is off by a single place.
QList<SessionSample> seriesOf(qsizetype count)
{
    QList<SessionSample> series;
    for (qsizetype i = 0; i < count; ++i) {
        series.append(SessionSample{.elapsed = 5.0 * static_cast<double>(i),
            .pitchDegrees = static_cast<double>(i),
            .neckLoadKg = neutralNeckLoadKg});
    }
    return series;
}

// The stride is the count divided by the limit, rounded up: 1202 points under a limit of 600 need
// a stride of 3. A limit of 0 keeps the whole series.
struct ThinningCase {
    const char* name;
    qsizetype count;
    qsizetype limit;
    qsizetype expected;
    qsizetype stride;
};

class DownsampleSeriesTest : public ::testing::TestWithParam<ThinningCase> { };

// With 1000 points and stride 2 the picks are 0, 2, up to 998, which makes 500, and the final
// point 999 brings them to 501. With 601 points the picks already end on the final index 600, so
// 301 is the whole count.
TEST_P(DownsampleSeriesTest, KeepsEveryStrideAndTheFinalPoint)
{
    const ThinningCase& row = GetParam();
    const QList<SessionSample> series = seriesOf(row.count);
    const QList<SessionSample> thinned = SessionAccounting::downsampleSeries(series, row.limit);

    // A wrong size ends the test here, because front() and back() must not be called on an empty
    // list.
    ASSERT_EQ(thinned.size(), row.expected);
    EXPECT_EQ(thinned.front(), series.front());
    EXPECT_EQ(thinned.back(), series.back());
    // Every point but the final one sits on the stride.
    for (qsizetype i = 0; i + 1 < thinned.size(); ++i) {
        EXPECT_EQ(thinned[i], series[i * row.stride]) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DownsampleSeriesTest,
    ::testing::Values(ThinningCase{"atTheLimit", 600, 600, 600, 1}, ThinningCase{"oneOver", 601, 600, 301, 2},
        ThinningCase{"thousand", 1000, 600, 501, 2},
        // 600 picks end at index 1,198; the last is replaced by the final point.
        ThinningCase{"twelveHundred", 1200, 600, 600, 2}, ThinningCase{"strideThree", 1202, 600, 402, 3},
        ThinningCase{"noLimit", 5, 0, 5, 1}),
    [](const ::testing::TestParamInfo<ThinningCase>& param) { return std::string(param.param.name); });

TEST(DownsampleSeriesEdgeTest, AnEqualFinalPointIsNotAddedTwice)
{
    QList<SessionSample> series = seriesOf(1000);
    // Stride 2 ends on index 998. Making point 999 equal to it leaves nothing new to append, so
    // the size is 500 and not 501.
    series[999] = series[998];
    const QList<SessionSample> thinned = SessionAccounting::downsampleSeries(series, 600);
    EXPECT_EQ(thinned.size(), 500);
    EXPECT_EQ(thinned.back(), series[998]);
}

class SessionSavingTest : public SessionFixture { };

TEST_F(SessionSavingTest, StoresTheSessionTotals)
{
    // Attached before the session starts, so it counts each revision change up to the check.
    QSignalSpy revision(history.get(), &HistoryStore::revisionChanged);
    const Date start = scheduler.now();
    manager->startMonitoring();
    hold(0.0, 40.0);
    hold(0.7, 30.0);
    hold(0.0, 10.0);
    manager->startBreak();
    hold(0.0, 5.0);
    manager->endBreak();
    hold(0.1, 10.0);
    // The sensitivity in force at the stop is the one recorded.
    configure([](AppSettings& s) { s.sensitivity = SensitivityLevel::strict; });
    // The wait that follows moves the clock 3 s without a sample. The last sample and the stop
    // then have different times, and the endDate check can tell which one was stored.
    const Date lastSample = scheduler.now();
    wait(3.0);

    // Read before the stop, so the record is compared with the figures of the running session.
    const double good = manager->goodPostureDuration();
    const double poor = manager->poorPostureDuration();
    const qint64 warnings = manager->warningCount();
    const QList<SessionSample> series = manager->series();
    manager->stopMonitoring();

    const std::vector<PostureSession> stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    const PostureSession& record = stored.front();
    EXPECT_EQ(savedRows(), 1);
    EXPECT_EQ(record.startDate, start);
    EXPECT_EQ(record.endDate, lastSample);
    EXPECT_EQ(record.goodPostureDuration, good);
    EXPECT_EQ(record.poorPostureDuration, poor);
    EXPECT_GT(poor, 0.0);
    EXPECT_EQ(record.warningCount, warnings);
    EXPECT_GT(warnings, 1);
    EXPECT_EQ(record.longestGoodStreak, manager->longestGoodStreak());
    EXPECT_EQ(record.longestPoorStreak, manager->longestPoorStreak());
    EXPECT_EQ(record.breaksTaken, 1);
    EXPECT_EQ(record.sensitivityRaw, QStringLiteral("strict"));
    EXPECT_GT(record.averagePitchDelta, 0.0);
    EXPECT_GT(record.averageNeckLoadKg, neutralNeckLoadKg);
    // The level stretches pull the average below the peak, while the tilted ones lift it above
    // neutral.
    EXPECT_LT(record.averageNeckLoadKg, manager->peakNeckLoadKg());
    EXPECT_EQ(record.samples(), series);
    EXPECT_EQ(history->revision(), 1);
    EXPECT_EQ(revision.count(), 1);

    // The finished session's figures stay readable until the next start.
    EXPECT_EQ(manager->goodPostureDuration(), good);
    // About 90 s are held outside the break, well past the minute a session needs to be announced.
    ASSERT_EQ(finishedSessions.size(), 1u);
    EXPECT_EQ(finishedSessions[0].id, record.id);
    manager->startMonitoring();
    EXPECT_EQ(manager->goodPostureDuration(), 0.0);
    EXPECT_EQ(manager->warningCount(), 0);
    EXPECT_TRUE(manager->series().isEmpty());
}

TEST_F(SessionSavingTest, AveragesFollowTheSamples)
{
    manager->startMonitoring();
    hold(0.2, 10.0, 1.0); // steady: every reported delta is 0.2
    manager->stopMonitoring();
    const std::vector<PostureSession> stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    // Summing and dividing may disturb the last bits of 0.2, hence a tolerance and not equality.
    EXPECT_NEAR(stored[0].averagePitchDelta, 0.2, 1e-12);
    EXPECT_NEAR(stored[0].averageNeckLoadKg, estimatedNeckLoadKg(0.2), 1e-9);
}

// A pitch of 1e306 becomes about 5.7e307 degrees, still below the largest double of about 1.8e308.
// At 1.5e308 the conversion to degrees overflows, and so does the sum after only two samples.
TEST_F(SessionSavingTest, HugeButFinitePitchesStillSaveAnExportableRecord)
{
    const struct {
        const char* name;
        double pitch;
        bool seriesKept;
    } rows[] = {
        // Degrees still fit a double; the mean stays finite.
        {"degrees near the largest double", 1e306, true},
        // The sum overflows: the mean is stored as 0 and the unencodable series as none.
        {"sum past the largest double", 1.5e308, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        manager->startMonitoring();
        hold(row.pitch, 10.0);
        manager->stopMonitoring();

        const std::vector<PostureSession> stored = storedSessions();
        ASSERT_FALSE(stored.empty());
        // On the second pass two sessions are stored, so this relies on storedSessions() putting
        // the newer one first.
        const PostureSession& record = stored.front();
        EXPECT_TRUE(std::isfinite(record.averagePitchDelta));
        EXPECT_EQ(record.averagePitchDelta > 0.0, row.seriesKept);
        EXPECT_EQ(record.samples().isEmpty(), !row.seriesKept);
        // An infinite or NaN figure would make the record unfit for a backup, so the saved session
        // is also put through the backup validation.
        const auto checked = SessionBackupRecord::validate({SessionBackupRecord::fromSession(record)});
        EXPECT_TRUE(checked.issues.isEmpty()) << checked.issues.value(0).reason.toStdString();
    }
}

// The monitored time decides only whether the session is announced; a shorter one is saved all the
// same.
struct FinishCase {
    const char* name;
    double monitored;
    bool finished;
};

class SessionFinishedTest : public SessionFixture, public ::testing::WithParamInterface<FinishCase> { };

TEST_P(SessionFinishedTest, OnlySessionsOfAMinuteFinishAloud)
{
    manager->startMonitoring();
    // The first sample has no predecessor and adds no time. Sending it separately makes the hold
    // count in full, which the boundary at exactly 60 s needs.
    sample(0.0);
    hold(0.0, GetParam().monitored);
    ASSERT_EQ(manager->goodPostureDuration(), GetParam().monitored);
    manager->stopMonitoring();
    EXPECT_EQ(savedRows(), 1);
    EXPECT_EQ(monitoringChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(finishedSessions.size(), GetParam().finished ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionFinishedTest,
    ::testing::Values(FinishCase{"fiftyNineSeconds", 59.0, false}, FinishCase{"fiftyNineAndAHalf", 59.5, false},
        FinishCase{"sixtySeconds", 60.0, true}),
    [](const ::testing::TestParamInfo<FinishCase>& param) { return std::string(param.param.name); });

TEST_F(SessionSavingTest, AFailedSaveStaysPendingAndStillCounts)
{
    // The trigger aborts each insert into the session table, which makes the save fail while the
    // rest of the database keeps working. Being temporary, it exists only on this connection.
    ASSERT_TRUE(container->mainContext()
            .database()
            .execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ZPOSTURESESSION "
                     "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
            .has_value());
    manager->startMonitoring();
    // Longer than a minute, so the session qualifies for the announcement even though its save
    // fails.
    hold(0.0, 70.0);
    manager->stopMonitoring();
    EXPECT_TRUE(history->lastSaveFailed());
    // The revision rises despite the failed save, because the pending session already belongs to
    // the history that readers see.
    EXPECT_EQ(history->revision(), 1);
    EXPECT_EQ(savedRows(), 0);
    EXPECT_EQ(storedSessions().size(), 1u) << "kept pending for the next save";
    EXPECT_EQ(finishedSessions.size(), 1u);

    ASSERT_TRUE(container->mainContext().database().execute("DROP TRIGGER refuse").has_value());
    manager->startMonitoring();
    hold(0.0, 10.0);
    manager->stopMonitoring();
    EXPECT_FALSE(history->lastSaveFailed());
    // The second save writes the pending session along with the new one, so two rows appear at
    // once.
    EXPECT_EQ(savedRows(), 2);
    EXPECT_EQ(history->revision(), 2);
}

TEST_F(SessionSavingTest, EndNeverPrecedesStart)
{
    const Date start = scheduler.now();
    manager->startMonitoring();
    // Every later wall-clock reading now lies about an hour before the start date.
    scheduler.setWallClock(start.addingSeconds(-3600)); // the system clock was set back
    hold(0.0, 10.0);
    manager->stopMonitoring();
    const std::vector<PostureSession> stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].startDate, start);
    // The end is held at the start, which gives a span of zero and not a negative one.
    EXPECT_EQ(stored[0].endDate, start);
}

TEST_F(SessionSavingTest, LongSessionsStoreAThinnedSeries)
{
    manager->startMonitoring();
    sample(0.0);
    // Points are taken every 5 s from 0 to 3010, which gives 603. Over a limit of 600 that means
    // stride 2, and the even indices 0 to 602 make the 302 stored points, the final one included.
    hold(0.0, 3010.0, 1.0); // 603 points
    ASSERT_EQ(manager->series().size(), 603);
    manager->stopMonitoring();
    const std::vector<PostureSession> stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    const QList<SessionSample> points = stored[0].samples();
    EXPECT_EQ(points.size(), 302);
    EXPECT_EQ(points.back().elapsed, 3010.0);
}

TEST_F(SessionSavingTest, ScreenshotStateShowsARunningSessionWithoutMotion)
{
    QSignalSpy monitoring(manager.get(), &MacSessionManager::isMonitoringChanged);
    manager->applyScreenshotState();

    EXPECT_TRUE(manager->isMonitoring());
    EXPECT_EQ(monitoring.count(), 1);
    EXPECT_EQ(manager->connectionState(), AppConnectionState::monitoring());
    EXPECT_EQ(manager->sessionStart(), scheduler.now());
    EXPECT_EQ(manager->elapsed(), 1297.0);
    EXPECT_EQ(manager->warningCount(), 2);
    EXPECT_EQ(manager->currentPitchDelta(), 0.1);
    EXPECT_NEAR(manager->currentNeckLoadKg(), 8.0, 0.05);
    EXPECT_NEAR(manager->peakNeckLoadKg(), 14.19, 0.01);
    EXPECT_EQ(manager->goodPostureRatio(), 1.0);
    EXPECT_EQ(manager->currentGoodStreak(), 540.0);
    // Nothing runs behind it.
    EXPECT_EQ(motion.claims, 0);
    EXPECT_EQ(motion.openStreams(), 0u);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // The property signal fired once above, yet the callback that fills monitoringChanges was not
    // called for this state.
    EXPECT_TRUE(monitoringChanges.empty());

    // Stopping treats the preset figures like those of a real session: they are saved, and 1100
    // monitored seconds are enough for the announcement.
    manager->stopMonitoring();
    const std::vector<PostureSession> stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].goodPostureDuration, 1100.0);
    EXPECT_EQ(stored[0].poorPostureDuration, 0.0);
    EXPECT_EQ(stored[0].longestGoodStreak, 540.0);
    EXPECT_EQ(finishedSessions.size(), 1u);
}

} // namespace
} // namespace stelvane
