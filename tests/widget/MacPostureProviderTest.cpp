/*
 * Checks what the widget shows from the snapshot that the app stored: a timeline with one entry
 * for now and one for the next midnight, each rolled over to its own day. The first half keeps the
 * suite in memory and sets a virtual clock, so that ages, day changes and daylight saving are
 * exact. The second half writes real suite files into a temporary directory and reads them back
 * the way the widget does, including damaged, oversized and missing ones. Wherever nothing usable
 * is stored, the widget must fall back to the empty snapshot.
 */
#include "widget/MacPostureProvider.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/SettingsFileDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WrongKindFiles.h"
#include "tests/widget/WidgetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace stelvane {
namespace {

using test::calendarIn;
using test::wallClock;

constexpr double minute = 60.0;
// A fixed 24 hours. That equals a calendar day for the rows that use it, as Berlin does not change
// its clocks around 6 May.
constexpr double day = 86'400.0;

// Wednesday 6 May 2026, 10:00 in Berlin.
const Date now = wallClock("Europe/Berlin", 2026, 5, 6, 10, 0);
const Date nextMidnight = wallClock("Europe/Berlin", 2026, 5, 7, 0, 0);

// A provider over a suite in memory, at a virtual `now`.
struct ProviderFixture {
    explicit ProviderFixture(Date at)
        : clock(at)
    {
    }

    // The provider receives a function that makes a store, not a store. The function holds a share
    // of the same suite that store() writes to, so the provider reads what the fixture saved.
    MacPostureProvider provider() const
    {
        return MacPostureProvider([suite = suite] { return SharedSnapshotStore(suite); }, clock);
    }
    void store(const SharedSnapshot& snapshot) const { SharedSnapshotStore(suite).save(snapshot); }

    VirtualScheduler clock;
    std::shared_ptr<MemoryDefaults> suite = std::make_shared<MemoryDefaults>();
};

// The values that depend on the day of the entry. The rows below fill them by position: score,
// streak, grace day.
struct Shown {
    qint64 todayScore;
    qint64 currentStreak;
    bool usedGraceDay;
};

// `first` is expected at `now` and `midnight` at the start of the next day; reloadSeconds counts
// from `now`.
struct TimelineCase {
    const char* name;
    std::optional<SharedSnapshot> stored;
    Shown first;
    Shown midnight;
    double reloadSeconds;
};

// `ago` is in seconds before `now`; a negative value dates the snapshot in the future, so
// written(-day, ...) is 7 May, 10:00.
SharedSnapshot written(double ago, qint64 score, qint64 streak, bool grace = false, bool monitoring = false)
{
    return SharedSnapshot{.date = now.addingSeconds(-ago),
        .todayScore = score,
        .currentStreak = streak,
        .usedGraceDay = grace,
        .isMonitoring = monitoring};
}

class TimelineTest : public ::testing::TestWithParam<TimelineCase> { };

TEST_P(TimelineTest, RollsTheStoredSnapshotOverToEachEntry)
{
    const TimelineCase& row = GetParam();
    // The clock stands still at `now`, so the dates below can be compared exactly.
    ProviderFixture fixture(now);
    if (row.stored) {
        fixture.store(*row.stored);
    }
    const MacPostureTimeline timeline = fixture.provider().timeline(calendarIn("Europe/Berlin"));

    ASSERT_EQ(timeline.entries.size(), 2u);
    EXPECT_EQ(timeline.entries[0].date, now);
    EXPECT_EQ(timeline.entries[1].date, nextMidnight);
    EXPECT_EQ(timeline.reloadAfter, now.addingSeconds(row.reloadSeconds));
    const Shown expected[] = {row.first, row.midnight};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "first" : "midnight");
        const SharedSnapshot& shown = timeline.entries[i].snapshot;
        EXPECT_EQ(shown.todayScore, expected[i].todayScore);
        EXPECT_EQ(shown.currentStreak, expected[i].currentStreak);
        EXPECT_EQ(shown.usedGraceDay, expected[i].usedGraceDay);
        // Only the three day-bound fields ever change.
        const SharedSnapshot source = row.stored.value_or(SharedSnapshot::empty());
        EXPECT_EQ(shown.date, source.date);
        EXPECT_EQ(shown.isMonitoring, source.isMonitoring);
    }
}

// The score lasts only for the snapshot's own day. The streak outlives a gap of two days while the
// grace day is unused: 4 stays at 4 two days on and becomes 0 on the third. With the grace day
// used, 9 survives one day and falls to 0 on the second, which also clears the flag. The reload
// comes after 120 s for a monitoring snapshot three minutes old, or dated ahead, and after 900 s
// at five minutes or without monitoring. Odd values such as 130 or -3 pass through unclamped.
INSTANTIATE_TEST_SUITE_P(Rows, TimelineTest,
    ::testing::Values(TimelineCase{"NothingStored", std::nullopt, {0, 0, false}, {0, 0, false}, 900},
        TimelineCase{
            "LiveThreeMinutesAgo", written(3 * minute, 70, 2, false, true), {70, 2, false}, {0, 2, false}, 120},
        TimelineCase{"LiveFiveMinutesAgo", written(5 * minute, 70, 2, false, true), {70, 2, false}, {0, 2, false}, 900},
        TimelineCase{"IdleASecondAgo", written(1, 70, 2), {70, 2, false}, {0, 2, false}, 900},
        TimelineCase{"Yesterday", written(day, 76, 4), {0, 4, false}, {0, 4, false}, 900},
        TimelineCase{"TwoDaysAgo", written(2 * day, 76, 4), {0, 4, false}, {0, 0, false}, 900},
        TimelineCase{"YesterdayWithGraceDay", written(day, 76, 9, true), {0, 9, true}, {0, 0, false}, 900},
        TimelineCase{"EarlierToday", written(4 * 60 * minute, 76, 4, true), {76, 4, true}, {0, 4, true}, 900},
        // The clock went back: the midnight entry falls on the snapshot's own day.
        TimelineCase{"Tomorrow", written(-day, 76, 4, false, true), {0, 4, false}, {76, 4, false}, 120},
        // Beyond any calendar: no day to compare, so no score; the streak stays.
        TimelineCase{"DatedBeyondTheCalendar", written(-1e15, 76, 4, false, true), {0, 4, false}, {0, 4, false}, 120},
        TimelineCase{"NegativeStreakAndHighScore", written(1, 130, -3), {130, -3, false}, {0, -3, false}, 900}),
    [](const ::testing::TestParamInfo<TimelineCase>& param) { return std::string(param.param.name); });

TEST(MacPostureProviderTest, SnapshotIsTheStoredValueAndPlaceholderReadsNothing)
{
    ProviderFixture fixture(now);
    // Written on the same day, a minute earlier, so the preview has to equal it in full.
    const SharedSnapshot stored = written(minute, 64, 3);
    fixture.store(stored);
    const MacPostureProvider provider = fixture.provider();

    const MacPostureEntry preview = provider.snapshot(calendarIn("Europe/Berlin"));
    EXPECT_EQ(preview.date, now);
    EXPECT_EQ(preview.snapshot, stored);

    const MacPostureEntry placeholder = provider.placeholder();
    EXPECT_EQ(placeholder.date, now);
    // The sample values differ from the stored 64 and 3, so a placeholder that read the store
    // would fail here.
    EXPECT_EQ(placeholder.snapshot, (SharedSnapshot{.date = now, .todayScore = 82, .currentStreak = 5}));
}

// `writtenAt` dates the snapshot, `shownAt` sets the clock, and `midnight` is when the second
// entry must begin in that zone.
struct DaylightCase {
    const char* name;
    const char* zone;
    Date writtenAt;
    bool usedGraceDay;
    Date shownAt;
    qint64 streakShown;
    Date midnight;
};

class DaylightSavingTest : public ::testing::TestWithParam<DaylightCase> { };

// Days are the calendar's: a midnight that does not exist, and days of 23 or 25 hours.
TEST_P(DaylightSavingTest, CountsCalendarDays)
{
    // The calendar gets the row's zone, since the same two instants can lie a different number of
    // days apart elsewhere.
    const DaylightCase& row = GetParam();
    ProviderFixture fixture(row.shownAt);
    fixture.store(
        SharedSnapshot{.date = row.writtenAt, .todayScore = 50, .currentStreak = 7, .usedGraceDay = row.usedGraceDay});
    const MacPostureTimeline timeline = fixture.provider().timeline(calendarIn(row.zone));

    ASSERT_EQ(timeline.entries.size(), 2u);
    EXPECT_EQ(timeline.entries[0].snapshot.currentStreak, row.streakShown);
    EXPECT_EQ(timeline.entries[1].date, row.midnight);
}

// The grace day is already used in these rows, so the streak of 7 survives one day and not two,
// which makes the day count visible. Dividing seconds by 86,400 would go wrong on the short day:
// 23 h 20 min is 84,000 s, less than one such day, though the calendar has moved on by two. The
// long gap is 92,400 s, more than one such day, yet just one date later.
INSTANTIATE_TEST_SUITE_P(Rows, DaylightSavingTest,
    ::testing::Values(
        // 4 November 2018 starts at 01:00 in São Paulo.
        DaylightCase{"SaoPauloMissingMidnight", "America/Sao_Paulo", wallClock("America/Sao_Paulo", 2018, 11, 3, 9, 0),
            true, wallClock("America/Sao_Paulo", 2018, 11, 3, 15, 0), 7,
            wallClock("America/Sao_Paulo", 2018, 11, 4, 1, 0)},
        // 29 March 2026 has 23 hours: 23 h 20 min after Saturday 23:50 it is already Monday,
        // two days on, which a grace day does not cover.
        DaylightCase{"BerlinShortDay", "Europe/Berlin", wallClock("Europe/Berlin", 2026, 3, 28, 23, 50), true,
            wallClock("Europe/Berlin", 2026, 3, 30, 0, 10), 0, wallClock("Europe/Berlin", 2026, 3, 31, 0, 0)},
        // 25 October 2026 has 25 hours: 25 h 40 min later is still only the next day.
        DaylightCase{"BerlinLongDay", "Europe/Berlin", wallClock("Europe/Berlin", 2026, 10, 25, 0, 10), true,
            wallClock("Europe/Berlin", 2026, 10, 26, 0, 50), 7, wallClock("Europe/Berlin", 2026, 10, 27, 0, 0)}),
    [](const ::testing::TestParamInfo<DaylightCase>& param) { return std::string(param.param.name); });

// The suite file the app writes, read the way the widget program reads it.
class SnapshotFileTest : public ::testing::Test {
protected:
    // Opens the suite for reading, unlike the tests' own writer, which uses openAppGroup(). The
    // directory is copied into the function, so it does not depend on the fixture's path string.
    MacPostureProvider provider() const
    {
        return MacPostureProvider(
            [directory = home.path()] { return SharedSnapshotStore::openAppGroupForReading(directory); }, clock);
    }
    // Has to name the very file that openAppGroup() writes, because tests replace that file's
    // bytes directly.
    QString suitePath() const
    {
        return SettingsFileDefaults::pathForSuite(home.path(), SharedSnapshotStore::suiteName.toString());
    }
    // The snapshot is already rolled over to `now`, so tests compare it with an empty one that was
    // rolled over in the same way.
    SharedSnapshot firstShown() const { return provider().timeline(calendarIn("Europe/Berlin")).entries[0].snapshot; }

    QTemporaryDir home;
    VirtualScheduler clock{now};
};

TEST_F(SnapshotFileTest, SeesWhatAnotherInstanceWroteOnTheNextCall)
{
    const SharedSnapshotStore app = SharedSnapshotStore::openAppGroup(home.path());
    app.save(written(minute, 40, 1));
    // One provider serves both reads. The second must show 55, so it may not hold on to the 40 it
    // has already returned.
    const MacPostureProvider reader = provider();
    EXPECT_EQ(reader.snapshot(calendarIn("Europe/Berlin")).snapshot.todayScore, 40);

    app.save(written(minute, 55, 2));
    EXPECT_EQ(reader.snapshot(calendarIn("Europe/Berlin")).snapshot.todayScore, 55);
}

TEST_F(SnapshotFileTest, UnreadableValuesReadAsEmpty)
{
    // Each row breaks one thing: the JSON is cut off, the score is a string, isMonitoring is
    // missing, or a complete snapshot is stored as text instead of bytes.
    const struct {
        const char* name;
        QVariant value;
    } rows[] = {
        {"MalformedJson", QByteArray(R"({"date": 1, "todayScore": )")},
        {"WrongType", QByteArray(R"({"date": 1, "todayScore": "80", "currentStreak": 0, "isMonitoring": false})")},
        {"MissingRequiredKey", QByteArray(R"({"date": 1, "todayScore": 80, "currentStreak": 0})")},
        {"NotData", QStringLiteral(R"({"date": 1, "todayScore": 80, "currentStreak": 0, "isMonitoring": false})")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // The inner block ends the writer's life before the widget's side opens the same file.
            SettingsFileDefaults suite(suitePath());
            // The kind of value is part of the test: the NotData row has valid JSON and fails only
            // because it goes in through setString().
            if (row.value.typeId() == QMetaType::QByteArray) {
                suite.setData(SharedSnapshotStore::snapshotKey.toString(), row.value.toByteArray());
            } else {
                suite.setString(SharedSnapshotStore::snapshotKey.toString(), row.value.toString());
            }
        }
        EXPECT_EQ(firstShown(), SharedSnapshot::empty().rolledOver(now, calendarIn("Europe/Berlin")));
    }
}

TEST_F(SnapshotFileTest, ASuiteFileOverOneMebibyteReadsAsMissing)
{
    // A genuine file from the app is the base, so that size is the one thing that differs between
    // the reads below.
    SharedSnapshotStore::openAppGroup(home.path()).save(written(minute, 40, 1));
    QFile file(suitePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray appFile = file.readAll();
    file.close();
    // The app's file, padded to `size` bytes with a comment, which leaves the snapshot as it was.
    const auto writeSuite = [&](qint64 size) {
        // The newline, the semicolon and the closing newline take 3 bytes, and the filler makes up
        // the rest. An app file of 200 bytes padded to 1,048,576 would get 1,048,373 filler bytes.
        // `size` must be at least the file's size plus 3, which gives an empty comment.
        const QByteArray comment = "\n;" + QByteArray(size - appFile.size() - 3, 'x') + '\n';
        // An ASSERT leaves only this lambda, not the test; the checks after the call still run.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(appFile + comment), size);
        file.close();
    };
    constexpr qint64 mebibyte = 1024 * 1024;
    const SharedSnapshot empty = SharedSnapshot::empty().rolledOver(now, calendarIn("Europe/Berlin"));

    // Exactly one mebibyte is still read and one byte more is not, so the limit is inclusive.
    writeSuite(mebibyte);
    EXPECT_EQ(firstShown().todayScore, 40);
    writeSuite(mebibyte + 1);
    EXPECT_EQ(firstShown(), empty);

    // A reader opened on the small file checks the size again before it reads a changed one.
    writeSuite(appFile.size() + 3);
    // Uses the store itself and keeps it open over the change of file. A check made only on
    // opening would let the larger file through on the second load.
    const SharedSnapshotStore reader = SharedSnapshotStore::openAppGroupForReading(home.path());
    EXPECT_EQ(reader.load().value_or(SharedSnapshot::empty()).todayScore, 40);
    writeSuite(mebibyte + 1);
    // The store reports a missing value here; turning that into an empty snapshot is left to its
    // caller.
    EXPECT_EQ(reader.load(), std::nullopt);
}

// The widget never waits on what stands in the suite file's place, reads it whole, or changes it.
TEST_F(SnapshotFileTest, ASuiteOfTheWrongKindReadsAsEmpty)
{
    const SharedSnapshot empty = SharedSnapshot::empty().rolledOver(now, calendarIn("Europe/Berlin"));
    for (const test::WrongKindFile& row : test::wrongKindFiles()) {
        SCOPED_TRACE(row.name);
        // Puts the row's kind of file at the suite's path. It receives the read limit, so that a
        // row can depend on it.
        ASSERT_TRUE(row.make(suitePath(), SharedSnapshotStore::maxReadFileSize));
        const QFileInfo before(suitePath());
        EXPECT_EQ(firstShown(), empty);
        const QFileInfo after(suitePath());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.lastModified(), before.lastModified());
        QDir folder(home.path());
        // The suite must still be the only entry, so reading may not leave a lock or temporary
        // file beside it. The System and Hidden filters matter, as a plain listing leaves out
        // special files such as pipes, and dot files.
        EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{after.fileName()});
        // Clears the path for the next row. remove() does not delete directories, so those need
        // rmdir().
        ASSERT_TRUE(before.isDir() ? folder.rmdir(after.fileName()) : folder.remove(after.fileName()));
    }
}

TEST_F(SnapshotFileTest, MissingSuiteReadsAsEmptyAndStaysMissing)
{
    // Made before the provider, so that it also catches messages logged while the suite is opened.
    const test::LogCapture log;
    const MacPostureTimeline timeline = provider().timeline(calendarIn("Europe/Berlin"));
    EXPECT_EQ(timeline.entries[0].snapshot.todayScore, 0);
    // The distant past is the empty snapshot's own date; rolling over changes the score, not the
    // date.
    EXPECT_EQ(timeline.entries[0].snapshot.date, Date::distantPast());
    EXPECT_EQ(timeline.reloadAfter, now.addingSeconds(900));
    EXPECT_FALSE(QFile::exists(suitePath()));
    // Looking for the suite may create neither the file nor anything else in the directory.
    EXPECT_TRUE(QDir(home.path()).isEmpty());
    // A missing suite is an ordinary state, so the widget must not log about it.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(u'\n').toStdString();
}

} // namespace
} // namespace stelvane
