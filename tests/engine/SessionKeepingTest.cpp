/*
 * Checks how a SessionKeeper mirrors a session into a record file: once a minute while it runs, at
 * once on a pause, and again for a stopped session the store refused. The keeper works from the
 * base fixture's manager, history and virtual scheduler, so advancing that clock brings its turns.
 * Two independent faults are switched on and off: refused saves hit the store's database, while
 * diskFull hits the record's own file calls. The record's file has to be gone once nothing is left
 * to keep.
 */
#include "app/engine/SessionKeeper.h"
#include "app/storage/RunningSessionRecord.h"
#include "tests/engine/SessionFixture.h"
#include "tests/support/FileEvents.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefusedSaves.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

class SessionKeepingTest : public test::SessionFixture {
protected:
    // What the record holds now; none when there is no record.
    std::optional<RunningSessionRecord::Kept> kept()
    {
        auto read = record.read();
        EXPECT_TRUE(read.has_value()) << read.error().description.toStdString();
        return read ? *read : std::nullopt;
    }
    void refuseSaves() { ASSERT_TRUE(test::refuseSaves(container->mainContext().database())); }
    void acceptSaves() { ASSERT_TRUE(test::acceptSaves(container->mainContext().database())); }
    // A stopped session of 70 s whose save failed.
    void stopWithAFailedSave()
    {
        // Saves are refused from the start, but the refusal bites at the stop, where the session
        // is saved. By then 70 s have passed, so the record already holds it as running and has to
        // change it to unsaved.
        refuseSaves();
        manager->startMonitoring();
        hold(0.0, 70.0);
        manager->stopMonitoring();
        ASSERT_TRUE(history->lastSaveFailed());
        ASSERT_EQ(finishedSessions.size(), 1u);
    }
    static qsizetype retries(const test::LogCapture& log)
    {
        return log.messages().filter(QStringLiteral("Trying the failed save")).size();
    }

    // The record's file calls: a full disk while `diskFull`, and every record put in place counted.
    FileCalls recordCalls()
    {
        // The flag is looked at during the file calls, not copied now: tests flip diskFull long
        // after the record was built.
        FileCalls calls = test::fullDiskWhile(diskFull);
        calls.rename = [this](const char* from, const char* to) {
            const int result = ::rename(from, to);
            recordsWritten += result == 0 ? 1 : 0;
            return result;
        };
        return calls;
    }

    // Members are built in this order: recordCalls() uses the flag and the counter, the record
    // needs the folder, and the keeper needs the record. The keeper is destroyed first, before
    // what it refers to.
    bool diskFull = false;
    int recordsWritten = 0;
    QTemporaryDir folder;
    RunningSessionRecord record{folder.filePath(QStringLiteral("Stelvane.store.session")), recordCalls()};
    SessionKeeper keeper{*manager, *history, scheduler, &record};
};

TEST_F(SessionKeepingTest, KeepsTheRunningSessionEveryMinuteAsItsStopWouldSaveIt)
{
    const Date start = scheduler.now();
    manager->startMonitoring();
    hold(0.0, 20.0);
    hold(0.7, 30.0); // head down: nudges
    // 20 + 30 + 9.5 s puts the clock at 59.5 s, half a second short of the first keeping.
    hold(0.0, 9.5);
    EXPECT_FALSE(kept()) << "nothing before the first minute";
    const qint64 nudgesAtTheMinute = manager->warningCount();
    ASSERT_GT(nudgesAtTheMinute, 0);
    // Read at 59.5 s, after the last sample the 60 s keeping can count. The next hold adds samples
    // at 60.0 and 60.5 s, so later totals would be larger.
    const double monitoredBefore = manager->goodPostureDuration() + manager->poorPostureDuration();
    hold(0.0, 1.0);

    auto first = kept();
    ASSERT_TRUE(first && first->running);
    EXPECT_EQ(first->keptAt, start.addingSeconds(60.0));
    EXPECT_TRUE(first->unsaved.isEmpty());
    EXPECT_EQ(first->running->startDate, start);
    // The keeping ran before the sample of its instant: the last sample is half a second older.
    EXPECT_EQ(first->running->endDate, start.addingSeconds(59.5));
    EXPECT_EQ(first->running->warningCount, nudgesAtTheMinute);
    EXPECT_EQ(first->running->totalDuration(), monitoredBefore);

    // Nudges after the keeping wait for the next one.
    hold(0.7, 30.0);
    ASSERT_GT(manager->warningCount(), nudgesAtTheMinute);
    EXPECT_EQ(kept()->running->warningCount, nudgesAtTheMinute);
    hold(0.0, 30.0);
    EXPECT_EQ(kept()->running->warningCount, manager->warningCount());
    EXPECT_EQ(kept()->keptAt, start.addingSeconds(120.0));

    manager->stopMonitoring();
    EXPECT_FALSE(QFile::exists(record.path())) << "the store holds it now";
    const std::vector<PostureSession> stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, first->running->id) << "kept and saved as one session";
}

TEST_F(SessionKeepingTest, APauseKeepsAtOnceAndADiscardLeavesNothing)
{
    manager->startMonitoring();
    hold(0.0, 30.0);
    manager->pause(SessionPauseReason::system); // the machine may not wake from this sleep
    // Just 30 s have passed, so this record comes from the pause itself and not from the minute.
    auto paused = kept();
    ASSERT_TRUE(paused && paused->running);
    EXPECT_EQ(paused->running->goodPostureDuration, manager->goodPostureDuration());

    manager->resume(SessionPauseReason::system);
    hold(0.0, 40.0);
    ASSERT_TRUE(kept());
    manager->discardSession();
    EXPECT_FALSE(QFile::exists(record.path()));
    wait(600.0);
    EXPECT_FALSE(QFile::exists(record.path()));
}

TEST_F(SessionKeepingTest, APausedSessionIsNotWrittenAgainWhileNothingChanges)
{
    manager->startMonitoring();
    hold(0.0, 30.0);
    manager->pause(SessionPauseReason::user);
    ASSERT_EQ(recordsWritten, 1);
    const Date keptAt = kept()->keptAt;

    // 480 minutes go by without a second write, and the silence doesn't end the paused session,
    // which is resumed below.
    wait(8 * 3600.0);
    EXPECT_EQ(recordsWritten, 1);
    EXPECT_EQ(kept()->keptAt, keptAt);

    manager->resume(SessionPauseReason::user);
    hold(0.0, 60.0);
    EXPECT_EQ(recordsWritten, 2) << "a session that moves on is kept again";
}

TEST_F(SessionKeepingTest, ARecordThatCannotBeWrittenIsToldUntilAWriteWorks)
{
    int told = 0;
    QObject::connect(&keeper, &SessionKeeper::keepingFailureChanged, [&told] { ++told; });
    test::LogCapture log;
    manager->startMonitoring();
    hold(0.0, 30.0);
    diskFull = true;
    // This hold runs from 30 to 130 s, so the keepings at 60 and 120 s both fail, yet the signal
    // and the log line come once. A signal per failed write would give 2 here.
    hold(0.0, 100.0);
    ASSERT_TRUE(keeper.keepingFailure());
    EXPECT_TRUE(keeper.keepingFailure()->diskFull);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(QFile::exists(record.path()));
    EXPECT_EQ(log.messages().filter(QStringLiteral("Keeping the running-session record failed")).size(), 1)
        << "once per run of failures";

    diskFull = false; // space was freed
    // From 130 to 190 s: the keeping at 180 s works, which clears the failure and sends the second
    // signal.
    hold(0.0, 60.0);
    EXPECT_EQ(keeper.keepingFailure(), std::nullopt);
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(kept());
}

TEST_F(SessionKeepingTest, AFailedSaveIsKeptAndTriedAgainEveryMinuteUntilItWorks)
{
    test::LogCapture log;
    stopWithAFailedSave();
    auto pending = kept();
    ASSERT_TRUE(pending);
    EXPECT_FALSE(pending->running);
    ASSERT_EQ(pending->unsaved.size(), 1);
    EXPECT_EQ(pending->unsaved[0].id, finishedSessions[0].id);
    EXPECT_EQ(pending->unsaved[0].warningCount, finishedSessions[0].warningCount);

    wait(60.0);
    EXPECT_EQ(retries(log), 1);
    EXPECT_TRUE(history->lastSaveFailed());
    EXPECT_TRUE(QFile::exists(record.path()));

    acceptSaves(); // space was freed
    // The count is of tries, not of failures, so the one that works brings it to 2; the ten
    // minutes after it add none.
    wait(60.0);
    EXPECT_EQ(retries(log), 2);
    EXPECT_FALSE(history->lastSaveFailed());
    EXPECT_EQ(savedRows(), 1);
    EXPECT_FALSE(QFile::exists(record.path()));
    wait(600.0);
    EXPECT_EQ(retries(log), 2) << "nothing waits any more";
}

TEST_F(SessionKeepingTest, DeletingTheHistoryTakesAnUnsavedSessionOutOfTheRecord)
{
    stopWithAFailedSave();
    ASSERT_TRUE(kept());
    // Saves are still refused and no time passes, so it is the deletion that empties the record
    // and not a retry that worked.
    history->deleteAll();
    EXPECT_FALSE(QFile::exists(record.path())) << "it would come back at the next start";
}

// Whether the disk has room again when the program quits.
class QuitKeepingTest : public SessionKeepingTest, public ::testing::WithParamInterface<bool> { };

// With freed, the refusal is lifted before the stop, so the stop's own save works, one row is
// stored and the record goes. Without it the store goes on refusing through finish(): no row is
// saved and the session stays in the record as unsaved.
TEST_P(QuitKeepingTest, AFailedSaveIsTriedOnceMoreAndWhatStillFailsStaysKept)
{
    const bool freed = GetParam();
    refuseSaves();
    manager->startMonitoring();
    hold(0.0, 30.0);
    if (freed) {
        acceptSaves();
    }

    // What quitting runs: the stop, whose save fails or works, then the keeper's last turn.
    manager->stopMonitoring();
    keeper.finish();
    EXPECT_EQ(savedRows(), freed ? 1 : 0);
    if (freed) {
        EXPECT_FALSE(QFile::exists(record.path()));
    } else {
        const auto quit = kept();
        ASSERT_TRUE(quit);
        EXPECT_FALSE(quit->running);
        ASSERT_EQ(quit->unsaved.size(), 1);
        // storedSessions() includes pending sessions, which is why it can name this one although
        // no row was saved.
        EXPECT_EQ(quit->unsaved[0].id, storedSessions().at(0).id);
        EXPECT_EQ(quit->unsaved[0].goodPostureDuration, manager->goodPostureDuration());
    }
    wait(600.0);
    EXPECT_EQ(QFile::exists(record.path()), !freed) << "nothing is written after quitting";
}

INSTANTIATE_TEST_SUITE_P(Disk, QuitKeepingTest, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "freed" : "stillFull"; });

// The store refuses every save and the record's disk fills up at some moment of the session.
struct FillingDisk {
    const char* name;
    // Seconds into the session; none for a disk with room for the record.
    std::optional<double> fullFrom;
    const char* quitLine;
};

class FillingDiskTest : public SessionKeepingTest, public ::testing::WithParamInterface<FillingDisk> { };

// The session lasts 100 s in each row, so the keeping at 60 s falls before or after the moment the
// disk fills. Full from 30 s, that keeping fails, no record exists and the session is lost. Full
// from 70 s, the record of 60 s survives, but the write after the refused save fails.
TEST_P(FillingDiskTest, TheQuitLogSaysWhatBecameOfTheUnsavedSession)
{
    const FillingDisk& disk = GetParam();
    refuseSaves();
    manager->startMonitoring();
    const double fullFrom = disk.fullFrom.value_or(100.0);
    hold(0.0, fullFrom);
    diskFull = disk.fullFrom.has_value();
    hold(0.0, 100.0 - fullFrom);

    test::LogCapture log;
    manager->stopMonitoring();
    keeper.finish();
    const QStringList quit
        = log.messagesIn("global.orrowin.stelvane.mac.persistence").filter(QStringLiteral("Quitting"));
    ASSERT_EQ(quit.size(), 1) << log.messages().join(u'\n').toStdString();
    EXPECT_EQ(quit.front(), QString::fromUtf8(disk.quitLine));
    EXPECT_EQ(keeper.keepingFailure().has_value(), disk.fullFrom.has_value());
}

INSTANTIATE_TEST_SUITE_P(Quit, FillingDiskTest,
    ::testing::Values(
        FillingDisk{"room", std::nullopt, "Quitting with 1 unsaved session(s); they are kept for the next start"},
        FillingDisk{"fullBeforeTheFirstMinute", 30.0,
            "Quitting with 1 unsaved session(s) that could not be kept (No space left on device); they are lost"},
        FillingDisk{"fullAfterTheFirstMinute", 70.0,
            "Quitting with 1 unsaved session(s) that could not be kept (No space left on device); the record holds "
            "only what an earlier write kept"}),
    [](const ::testing::TestParamInfo<FillingDisk>& param) { return std::string(param.param.name); });

// A store file whose flushes to the disk are seen, and the record beside it.
struct SeenStoreFolder {
    QTemporaryDir folder;
    // Made before the store opens, so that its connection is seen.
    test::FileEvents events;
    QString storePath() const { return folder.filePath(QStringLiteral("Stelvane.store")); }
};

// The order of the bases is needed: SeenStoreFolder is built first, so the folder and the event
// list exist when SessionFixture opens the store, and it is destroyed last.
class DurableStopTest : public SeenStoreFolder, public test::SessionFixture {
protected:
    DurableStopTest()
        : SessionFixture(ModelConfiguration::local(storePath()))
    {
    }

    RunningSessionRecord record{RunningSessionRecord::pathBeside(storePath()), events.calls()};
    SessionKeeper keeper{*manager, *history, scheduler, &record};
};

TEST_F(DurableStopTest, TheStopsSaveIsOnTheDiskBeforeTheRecordThatCoversItGoes)
{
    manager->startMonitoring();
    hold(0.0, 61.0);
    ASSERT_TRUE(QFile::exists(record.path()));
    // Drops the events of the first 61 s, among them the record's own writing, so that what is
    // found below belongs to the stop.
    events.clear();

    manager->stopMonitoring();
    ASSERT_EQ(savedRows(), 1);
    ASSERT_FALSE(QFile::exists(record.path()));
    const std::vector<std::string> seen = events.events();
    std::string order;
    for (const std::string& event : seen) {
        order += event + '\n';
    }
    const std::size_t removal = test::FileEvents::find(seen, "/Stelvane.store.session");
    ASSERT_LT(removal, seen.size()) << order;
    // The write-ahead log must reach the disk before the record is removed. In the other order, a
    // power cut between the two steps could leave the session in neither place.
    EXPECT_LT(test::FileEvents::find(seen, "/Stelvane.store-wal"), removal) << order;
}

} // namespace
} // namespace stelvane
