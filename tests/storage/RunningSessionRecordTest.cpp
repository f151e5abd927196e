/*
 * Checks the record file that keeps a running session and the unsaved ones beside the store, from
 * its text format to its return into the history. Most tests write the same prepared record,
 * disturb the text, the disk, the size or the database, and read it back or call moveIntoStore.
 * That call hands the sessions to a HistoryStore over an in-memory database, after which the
 * record is removed, kept for a failed save, set aside as damaged, or left alone if a later
 * version wrote it.
 */
#include "app/storage/RunningSessionRecord.h"

#include "app/foundation/PrivateFile.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SessionTable.h"
#include "tests/storage/StoreFixtures.h"
#include "tests/support/FullDisk.h"
#include "tests/support/RefusedSaves.h"
#include "tests/support/TestCalendar.h"
#include "tests/support/WrongKindFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// A session as a stop saves it: fractions everywhere, a series, every field set.
PostureSession keptSession(double start, qint64 nudges)
{
    // Long fractions and a negative value show whether numbers survive being written as text and
    // read back without rounding.
    const QList<SessionSample> series{{0.0, 1.25, 5.4}, {5.000001, 17.3333333333, 9.87654321}, {10.5, -2.0, 5.4}};
    // The identifier is left to the type's default. It is what tells the sessions apart when they
    // are stored or compared later.
    return PostureSession{
        .startDate = Date{start + 0.123456789},
        .endDate = Date{start + 95.987654321},
        .goodPostureDuration = 70.3,
        .poorPostureDuration = 19.7000001,
        .warningCount = nudges,
        .longestGoodStreak = 41.1,
        .longestPoorStreak = 9.9,
        .averagePitchDelta = 0.1234567890123,
        .sensitivityRaw = QStringLiteral("strict"),
        .averageNeckLoadKg = 8.765432109876,
        .sampleSeriesData = SessionSample::encodeSeries(series).value(),
        .breaksTaken = 2,
    };
}

// The history works on the main context of the container and on the clock. Both are declared
// before it and so are destroyed after it.
class RunningSessionRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_container = ModelContainer::open(ModelConfiguration::temporary()).value();
        m_history = std::make_unique<HistoryStore>(m_container->mainContext(), m_clock, test::calendarIn("UTC"));
    }

    QString path() const { return m_folder.filePath(QStringLiteral("Stelvane.store.session")); }
    // Asks the database itself, so sessions that are only pending in the history are not counted.
    // A failed query gives -1 and matches no expected count.
    qint64 savedRows() { return SessionTable::rowCount(m_container->mainContext().database()).value_or(-1); }
    void refuseSaves() { ASSERT_TRUE(test::refuseSaves(m_container->mainContext().database())); }

    QTemporaryDir m_folder;
    VirtualScheduler m_clock{Date{740'000'000.0}};
    std::unique_ptr<ModelContainer> m_container;
    std::unique_ptr<HistoryStore> m_history;
    // Three sessions in all. The unsaved ones are listed oldest first, starting 10000 and 5000
    // seconds before the running one; the test of the size limit depends on that order. The
    // running one has 3 nudges, a number that other tests search for in the text.
    RunningSessionRecord::Kept m_kept{
        .keptAt = Date{740'000'060.5},
        .running = keptSession(740'000'000.0, 3),
        .unsaved = {keptSession(739'990'000.0, 1), keptSession(739'995'000.0, 0)},
    };
};

TEST_F(RunningSessionRecordTest, IsOwnerOnlyAndReadsBackEveryStoredFieldExactly)
{
    const RunningSessionRecord record(path());
    EXPECT_EQ(RunningSessionRecord::pathBeside(QStringLiteral("/data/Stelvane.store")),
        QStringLiteral("/data/Stelvane.store.session"));
    const auto none = record.read();
    // The result has two layers: the outer one says whether reading worked, the inner one whether
    // there was a record. A missing file is a success with nothing in it.
    ASSERT_TRUE(none.has_value() && !none->has_value()) << "no record is no failure";

    ASSERT_TRUE(record.write(m_kept).has_value());
    EXPECT_EQ(test::permissionBits(path()), 0600);
    const auto read = record.read();
    ASSERT_TRUE(read.has_value()) << read.error().description.toStdString();
    ASSERT_TRUE(read->has_value());
    const RunningSessionRecord::Kept& back = **read;
    EXPECT_EQ(back.keptAt, m_kept.keptAt);
    ASSERT_TRUE(back.running.has_value());
    // Compares the fields as they are stored, so a fraction that lost its last digits would show.
    EXPECT_EQ(test::storedFields(*back.running), test::storedFields(*m_kept.running));
    ASSERT_EQ(back.unsaved.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_EQ(test::storedFields(back.unsaved[i]), test::storedFields(m_kept.unsaved[i])) << "unsaved " << i;
    }

    ASSERT_TRUE(record.remove().has_value());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(record.remove().has_value()) << "removing no record is no failure";
}

TEST_F(RunningSessionRecordTest, RefusesARecordThatBreaksAnyRule)
{
    const QByteArray good = RunningSessionRecord::encode(m_kept).value();
    ASSERT_TRUE(RunningSessionRecord::decode(good).has_value());
    // Works on a fresh copy each time, so changes do not add up across rows. The check that the
    // text contains the searched part matters: if the encoding changed, the row would otherwise
    // test an undamaged record.
    const auto replaced = [&good](const char* from, const char* to) {
        QByteArray text = good;
        EXPECT_TRUE(text.contains(from)) << from;
        return text.replace(from, to);
    };
    using Reason = RunningSessionRecord::Unusable::Reason;
    // Rows without a reason expect "damaged". The order of the checks shows in two of them: a
    // later version is recognised before its fields are judged, but only if the format name is
    // right, so another format with version 2 still counts as damaged.
    const struct {
        const char* name;
        QByteArray data;
        Reason reason = Reason::damaged;
    } rows[] = {
        {"empty", QByteArray()},
        {"cut short", good.left(good.size() / 2)},
        {"another format", replaced("running-session", "session-backup")},
        {"an earlier version", replaced("\"version\":1", "\"version\":0")},
        // Whatever else it holds is for that version to judge.
        {"a later version", replaced("\"version\":1", "\"version\":2").replace("\"keptAt\"", "\"keptSince\""),
            Reason::laterVersion},
        {"a later version of another format",
            replaced("running-session", "session-backup").replace("\"version\":1", "\"version\":2")},
        {"no time of keeping", replaced("\"keptAt\"", "\"keptAtt\"")},
        {"a count as text", replaced("\"warningCount\":3", "\"warningCount\":\"3\"")},
        {"a fraction of a nudge", replaced("\"warningCount\":3", "\"warningCount\":3.5")},
        {"a negative duration", replaced("\"goodPostureDuration\":70.3", "\"goodPostureDuration\":-70.3")},
        {"an end before the start", replaced("\"endDate\":740000095.98", "\"endDate\":730000095.98")},
        {"an unknown sensitivity", replaced("\"strict\"", "\"fierce\"")},
        {"an identifier that is none", replaced("\"id\":\"", "\"id\":\"x")},
        {"a point without its load", replaced("\"neckLoadKg\":9.87654321", "\"load\":9.87654321")},
        {"no list of unsaved sessions", replaced("\"unsaved\"", "\"unsavedd\"")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto decoded = RunningSessionRecord::decode(row.data);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().reason, row.reason) << decoded.error().description.toStdString();
    }
}

TEST_F(RunningSessionRecordTest, AFullDiskLeavesTheLastRecordInPlace)
{
    bool full = false;
    // The file calls look at the flag whenever they are used, so one record object can meet a full
    // disk and later a free one.
    const RunningSessionRecord record(path(), test::fullDiskWhile(full));
    ASSERT_TRUE(record.write(m_kept).has_value());

    full = true;
    RunningSessionRecord::Kept later = m_kept;
    // 9 against the 3 already on disk tells the two records apart in the reads below.
    later.running->warningCount = 9;
    const auto written = record.write(later);
    ASSERT_FALSE(written.has_value());
    EXPECT_TRUE(written.error().diskFull);
    EXPECT_TRUE(written.error().description.contains(QStringLiteral("No space left")))
        << written.error().description.toStdString();
    // A write that fails halfway must not cost the record that was there, since it may be the only
    // copy of these sessions.
    EXPECT_EQ(record.read().value()->running->warningCount, 3);

    full = false;
    // The failed attempt must not count as the last thing written, or this call would report the
    // record as unchanged and leave the old one on disk.
    ASSERT_TRUE(record.write(later).has_value()) << "the failed write is tried again";
    EXPECT_EQ(record.read().value()->running->warningCount, 9);
}

TEST_F(RunningSessionRecordTest, IsWrittenAgainOnlyWhenASessionChanged)
{
    const RunningSessionRecord record(path());
    ASSERT_FALSE(record.write(m_kept).value().unchanged);

    RunningSessionRecord::Kept later = m_kept;
    // Only the time of keeping differs. That alone is no reason to write, so the file still
    // carries the earlier time.
    later.keptAt = m_kept.keptAt.addingSeconds(60.0);
    EXPECT_TRUE(record.write(later).value().unchanged);
    EXPECT_EQ(record.read().value()->keptAt, m_kept.keptAt);

    // An unsaved session that changed under the same identifier is not taken from the last write.
    later.unsaved[1].warningCount = 7;
    // Comparing identifiers would not be enough here: the session is the same one, but its nudge
    // count went from 0 to 7. The new time of keeping reaches the disk with it.
    EXPECT_FALSE(record.write(later).value().unchanged);
    const auto back = record.read().value();
    EXPECT_EQ(back->keptAt, later.keptAt);
    EXPECT_EQ(test::storedFields(back->unsaved[1]), test::storedFields(later.unsaved[1]));
}

// What fits in a record of a given size, down to the byte.
TEST_F(RunningSessionRecordTest, WhatDoesNotFitLeavesOutTheOldestUnsavedSessionsFirst)
{
    // The limits are measured from real encodings, so they follow the format if it changes. The
    // second leaves out unsaved[0], the oldest, and the third holds no session.
    const qint64 whole = RunningSessionRecord::encode(m_kept).value().size();
    const qint64 withoutOldest
        = RunningSessionRecord::encode({m_kept.keptAt, m_kept.running, {m_kept.unsaved[1]}}).value().size();
    const qint64 empty = RunningSessionRecord::encode({m_kept.keptAt, std::nullopt, {}}).value().size();
    // leftOut counts the running session too. One byte under the whole drops the oldest; one byte
    // under what then remains drops both unsaved sessions; at the size of an empty record the
    // running one goes as well, which makes 3.
    const struct {
        const char* name;
        qint64 limit;
        qsizetype leftOut;
        bool running;
    } rows[] = {
        {"all of it", whole, 0, true},
        {"a byte short", whole - 1, 1, true},
        {"without the oldest", withoutOldest, 1, true},
        {"the running session alone", withoutOldest - 1, 2, true},
        {"no session at all", empty, 3, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto fitted = RunningSessionRecord::encode(m_kept, row.limit).value();
        EXPECT_LE(fitted.text.size(), row.limit);
        EXPECT_EQ(fitted.leftOut, row.leftOut);
        const auto back = RunningSessionRecord::decode(fitted.text);
        ASSERT_TRUE(back.has_value()) << back.error().description.toStdString();
        EXPECT_EQ(back->running.has_value(), row.running);
        // Dropping from the front leaves the newest: with leftOut 1 only unsaved[1] is expected.
        // Without a running session leftOut is 3, more than the list of 2 holds, so it must not be
        // sliced then.
        const QList<PostureSession> kept = row.running ? m_kept.unsaved.sliced(row.leftOut) : QList<PostureSession>{};
        ASSERT_EQ(back->unsaved.size(), kept.size());
        for (qsizetype i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(back->unsaved[i].id, kept[i].id);
        }
    }
}

TEST_F(RunningSessionRecordTest, ARecordOfTheLimitsSizeIsReadAndOneByteMoreIsNot)
{
    QByteArray text = RunningSessionRecord::encode(m_kept).value();
    // Spaces before the closing brace enlarge the file without changing its meaning, as JSON
    // ignores them there. So the size is the only thing that decides between the two reads.
    text.insert(text.size() - 1, QByteArray(RunningSessionRecord::maximumFileSize - text.size(), ' '));
    ASSERT_EQ(text.size(), RunningSessionRecord::maximumFileSize);
    // Writes the bytes directly, past the record's own write. The file is closed when the function
    // returns, so the data is on its way out before the record is read.
    const auto writeFile = [this](const QByteArray& data) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), data.size());
    };
    writeFile(text);
    const auto atTheLimit = RunningSessionRecord(path()).read();
    ASSERT_TRUE(atTheLimit.has_value()) << atTheLimit.error().description.toStdString();
    EXPECT_EQ((*atTheLimit)->unsaved.size(), 2);

    // insert changes the text in place, which makes the file exactly one byte longer than the
    // limit.
    writeFile(text.insert(text.size() - 1, ' '));
    EXPECT_FALSE(RunningSessionRecord(path()).read().has_value());
}

TEST_F(RunningSessionRecordTest, StoresWhatTheStoreLacksOnceAndThenRemovesTheRecord)
{
    const RunningSessionRecord record(path());
    ASSERT_TRUE(record.write(m_kept).has_value());
    // The program ended after this one's save and before the record was rewritten.
    ASSERT_TRUE(m_history->recordSession(m_kept.unsaved[0]).has_value());
    const qint64 revision = m_history->revision();

    const auto recovered = record.moveIntoStore(*m_history);
    ASSERT_TRUE(recovered.running.has_value());
    EXPECT_EQ(test::storedFields(*recovered.running), test::storedFields(*m_kept.running));
    // One of the two unsaved sessions was already in the store, so only the other one is counted.
    // The running session is reported separately.
    EXPECT_EQ(recovered.unsavedCount, 1);
    EXPECT_EQ(recovered.unusable, std::nullopt);
    // One row from before and two added now: the session that was already there is recognised by
    // its identifier and not stored again.
    EXPECT_EQ(savedRows(), 3);
    // Both missing sessions arrive as a single change, so anyone watching the revision is told
    // once.
    EXPECT_EQ(m_history->revision(), revision + 1);
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(test::storedFields(m_history->session(m_kept.running->id).value()), test::storedFields(*m_kept.running));

    // The record again, as if its removal had not reached the disk: nothing is stored twice.
    ASSERT_TRUE(record.write(m_kept).has_value());
    // Nothing was missing this time, so there is nothing to report, but the record is removed all
    // the same.
    EXPECT_TRUE(record.moveIntoStore(*m_history).isEmpty());
    EXPECT_EQ(savedRows(), 3);
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(record.moveIntoStore(*m_history).isEmpty());
}

TEST_F(RunningSessionRecordTest, AFailedSaveKeepsTheSessionsPendingAndTheRecordInPlace)
{
    const RunningSessionRecord record(path());
    ASSERT_TRUE(record.write(m_kept).has_value());
    // From here the database turns saves down, as the record is about to be moved into it.
    refuseSaves();

    const auto recovered = record.moveIntoStore(*m_history);
    EXPECT_TRUE(recovered.running.has_value());
    EXPECT_TRUE(m_history->lastSaveFailed());
    // The running session and the two unsaved ones are all held in memory. Together with the file
    // that stays, no session depends on the failed save.
    EXPECT_EQ(m_history->unsavedSessions().size(), 3);
    EXPECT_EQ(savedRows(), 0);
    EXPECT_TRUE(QFile::exists(path())) << "kept until the store holds its sessions";

    ASSERT_TRUE(test::acceptSaves(m_container->mainContext().database()));
    // A later ordinary save stores the pending sessions; the record does not have to be read again
    // for that.
    m_history->save();
    EXPECT_EQ(savedRows(), 3);
}

TEST_F(RunningSessionRecordTest, EveryUnusableRecordIsSetAsideUnderItsOwnNameAndNothingIsStored)
{
    const QByteArray damaged = RunningSessionRecord::encode(m_kept).value().chopped(7);
    std::vector<test::WrongKindFile> kinds = test::wrongKindFiles();
    // Put at the front so that kept.front() and kinds.front() refer to this kind further down. Its
    // contents are known, which allows a comparison byte by byte.
    kinds.insert(kinds.begin(), {"a record cut short", [&damaged](const QString& at, qint64) {
                                     QFile file(at);
                                     return file.open(QIODevice::WriteOnly) && file.write(damaged) == damaged.size();
                                 }});
    const RunningSessionRecord record(path());
    // The name carries eight digits and six digits, and a counter if that name is already taken.
    const QRegularExpression asideName(QStringLiteral(R"(/Stelvane\.store\.session\.damaged-\d{8}-\d{6}(-\d+)?$)"));
    QStringList kept;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(kind.make(path(), RunningSessionRecord::maximumFileSize));
        test::LogCapture log;
        const auto recovery = record.moveIntoStore(*m_history);
        EXPECT_EQ(recovery.unusable, RunningSessionRecord::Unusable::Reason::damaged);
        EXPECT_FALSE(recovery.running.has_value());
        EXPECT_TRUE(asideName.match(recovery.keptAsidePath).hasMatch()) << recovery.keptAsidePath.toStdString();
        EXPECT_TRUE(log.messagesIn("global.orrowin.stelvane.mac.persistence", QtWarningMsg)
                .join(u'\n')
                .contains(QStringLiteral("set aside as ") + recovery.keptAsidePath))
            << log.messages().join(u'\n').toStdString();
        // The path has to be free again, because the next kind is created at the same place.
        EXPECT_FALSE(QFileInfo::exists(path()));
        kept.append(recovery.keptAsidePath);
    }
    EXPECT_EQ(savedRows(), 0);
    // Made within the same seconds, yet none replaced another.
    EXPECT_EQ(QSet<QString>(kept.cbegin(), kept.cend()).size(), kept.size());
    for (const QString& aside : kept) {
        // QFileInfo::exists follows links and is false for one that leads nowhere, so a link that
        // was set aside is recognised as a link first.
        EXPECT_TRUE(QFileInfo(aside).isSymLink() || QFileInfo::exists(aside)) << aside.toStdString();
    }
    QFile first(kept.front());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // Setting aside moves the file without altering it, so whatever can still be read from it is
    // kept.
    EXPECT_EQ(first.readAll(), damaged);

    // One that cannot be moved stays, and no copy is named.
    ASSERT_TRUE(kinds.front().make(path(), RunningSessionRecord::maximumFileSize));
    FileCalls refused;
    // Stands in for the system call and fails the way it does, with -1 and errno set. The empty
    // path then tells the caller that no copy was made.
    refused.rename = [](const char*, const char*) {
        errno = EACCES;
        return -1;
    };
    const auto stuck = RunningSessionRecord(path(), refused).moveIntoStore(*m_history);
    EXPECT_EQ(stuck.unusable, RunningSessionRecord::Unusable::Reason::damaged);
    EXPECT_EQ(stuck.keptAsidePath, QString());
    EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(RunningSessionRecordTest, ALaterVersionsRecordIsLeftAsItIs)
{
    QByteArray later = RunningSessionRecord::encode(m_kept).value();
    // The rest of the record is still valid, so the version number alone decides that it is left
    // where it is.
    later.replace("\"version\":1", "\"version\":7");
    ASSERT_TRUE(PrivateFile::save(path(), later).has_value());
    const RunningSessionRecord record(path());

    test::LogCapture log;
    const auto recovery = record.moveIntoStore(*m_history);
    EXPECT_EQ(recovery.unusable, RunningSessionRecord::Unusable::Reason::laterVersion);
    EXPECT_FALSE(recovery.running.has_value());
    EXPECT_EQ(recovery.keptAsidePath, QString());
    EXPECT_TRUE(log.contains(QStringLiteral("written by a later version (version 7)")))
        << log.messages().join(u'\n').toStdString();
    EXPECT_EQ(savedRows(), 0);
    EXPECT_EQ(m_history->unsavedSessions().size(), 0);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Neither rewritten nor renamed: the version that wrote it can still read it, and none of its
    // sessions entered the history.
    EXPECT_EQ(file.readAll(), later);
    EXPECT_TRUE(QDir(m_folder.path()).entryList({QStringLiteral("*.damaged*")}).isEmpty());
}

} // namespace
} // namespace stelvane
