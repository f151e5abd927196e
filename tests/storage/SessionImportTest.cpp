/*
 * Follows a backup both ways between a history and a file. On import, bytes are decoded into a
 * document, its records are validated and compared with the stored ones, new ones are inserted
 * together, and the counts become a message for the user. On export, the sessions the history
 * shows are encoded and put in place of any older file. The tests take the planning, the wording,
 * the import and export, and the file handling in turn. Each failure path also checks what must
 * stay untouched: the history, its revision number or the old file.
 */
#include "app/foundation/VirtualScheduler.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SessionBackupTransfer.h"
#include "app/storage/SessionImportOutcome.h"
#include "app/storage/SessionTable.h"
#include "app/storage/StoredBackupRecords.h"
#include "tests/storage/BackupTestSupport.h"
#include "tests/storage/StoreFixtures.h"
#include "tests/support/WrongKindFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace stelvane {
namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// ---- The plan

struct ConflictCase {
    const char* name;
    // An edit must leave the identifier alone, since that is what makes the record a duplicate of
    // the stored one.
    void (*edit)(SessionBackupRecord&);
    qint64 conflicts;
};

// Dates may differ a little because a backup keeps only milliseconds. Shifts of 0.0015 s and
// 0.0019 s pass and 0.003 s does not, in either direction. Other fields have no such allowance:
// one more nudge is already a conflict.
class DuplicateTest : public ::testing::TestWithParam<ConflictCase> { };

TEST_P(DuplicateTest, ARecordAlreadyInTheHistoryIsNeverInsertedAndConflictsOnlyWhenItDiffers)
{
    const SessionBackupRecord stored = test::validRecord();
    SessionBackupRecord incoming = stored;
    GetParam().edit(incoming);

    // The second argument maps identifiers to the records already stored. The function needs no
    // history, so the rules can be tested on plain values.
    const auto plan = SessionImportOutcome::plan({incoming}, {{stored.id, stored}});
    EXPECT_TRUE(plan.toInsert.isEmpty());
    EXPECT_EQ(plan.duplicates, 1);
    EXPECT_EQ(plan.conflicts, GetParam().conflicts);
    EXPECT_TRUE(plan.issues.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DuplicateTest,
    ::testing::Values(ConflictCase{"identical", [](SessionBackupRecord&) {}, 0},
        ConflictCase{"startLaterWithinTolerance",
            [](SessionBackupRecord& r) { r.startDate = r.startDate.addingSeconds(0.0015); }, 0},
        ConflictCase{"endEarlierWithinTolerance",
            [](SessionBackupRecord& r) { r.endDate = r.endDate.addingSeconds(-0.0015); }, 0},
        ConflictCase{"bothDatesWithinTolerance",
            [](SessionBackupRecord& r) {
                // The two dates are judged separately. Together these shifts make the session
                // 0.0038 s longer, yet neither exceeds the tolerance, so there is no conflict.
                r.startDate = r.startDate.addingSeconds(-0.0019);
                r.endDate = r.endDate.addingSeconds(0.0019);
            },
            0},
        ConflictCase{
            "startBeyondTolerance", [](SessionBackupRecord& r) { r.startDate = r.startDate.addingSeconds(0.003); }, 1},
        ConflictCase{
            "endBeyondTolerance", [](SessionBackupRecord& r) { r.endDate = r.endDate.addingSeconds(-0.003); }, 1},
        ConflictCase{"oneSample", [](SessionBackupRecord& r) { r.samples[1].pitchDegrees = 21.5; }, 1},
        ConflictCase{"missingSamples", [](SessionBackupRecord& r) { r.samples.removeLast(); }, 1},
        ConflictCase{
            "sensitivityText", [](SessionBackupRecord& r) { r.sensitivityRaw = QStringLiteral("relaxed"); }, 1},
        ConflictCase{"nudgeCount", [](SessionBackupRecord& r) { r.warningCount += 1; }, 1},
        ConflictCase{"breakCount", [](SessionBackupRecord& r) { r.breaksTaken = 0; }, 1}),
    [](const ::testing::TestParamInfo<ConflictCase>& param) { return std::string(param.param.name); });

TEST(SessionImportPlan, AnIdentifierRepeatedInTheFileGoesInOnceAndNeverConflicts)
{
    const SessionBackupRecord first = test::validRecord();
    SessionBackupRecord second = first;
    // The repeat differs from the first copy, and another session stands between them in the list.
    // Neither fact matters: the first occurrence is taken.
    second.warningCount = 40;
    const SessionBackupRecord other = test::validRecord();

    const auto plan = SessionImportOutcome::plan({first, other, second}, {});
    EXPECT_EQ(plan.toInsert, (QList<SessionBackupRecord>{first, other}));
    // A repeat within the file is counted twice over, among the duplicates and as a repeat. The
    // message later subtracts one from the other. A conflict needs a stored copy to differ from,
    // and here there is none.
    EXPECT_EQ(plan.duplicates, 1);
    EXPECT_EQ(plan.repeatedInFile, 1);
    EXPECT_EQ(plan.conflicts, 0);
}

TEST(SessionImportPlan, EveryOccurrenceOfAStoredIdentifierIsComparedWithTheStoredCopy)
{
    const SessionBackupRecord stored = test::validRecord();
    SessionBackupRecord changed = stored;
    changed.averageNeckLoadKg = 10.0;
    SessionBackupRecord invalid = stored;
    // It shares the stored identifier but breaks a rule. Validation comes first, so it becomes an
    // issue and is not counted as a duplicate.
    invalid.breaksTaken = -1;

    // Step by step: the first record is a duplicate and a conflict, the second an issue at index
    // 1, the third a duplicate without conflict, and the fourth again a duplicate and a conflict.
    // That makes three duplicates and two conflicts.
    const auto plan = SessionImportOutcome::plan({changed, invalid, stored, changed}, {{stored.id, stored}});
    EXPECT_TRUE(plan.toInsert.isEmpty());
    EXPECT_EQ(plan.duplicates, 3);
    EXPECT_EQ(plan.repeatedInFile, 0); // repeats of a stored session are the history's duplicates
    EXPECT_EQ(plan.conflicts, 2);
    EXPECT_EQ(plan.issues, (QList<SessionBackupIssue>{{1, text("has a negative break count")}}));
}

// ---- The texts

QList<SessionBackupIssue> issuesAt(std::initializer_list<qsizetype> positions)
{
    QList<SessionBackupIssue> issues;
    for (const qsizetype index : positions) {
        // Position 4 gets a different reason from the others, so a text that paired reasons with
        // the wrong sessions would show. Positions start at 0 while the messages count from 1, so
        // index 4 reads "Session 5".
        issues.append({index, index == 4 ? text("ends before it starts") : text("has a negative nudge count")});
    }
    return issues;
}

TEST(SessionImportOutcome, TheMessageSaysWhatWasLeftAloneAndWhatWasSkipped)
{
    // The values stand for imported, duplicates, conflicts, issues and, where given, repeats in
    // the file. The sentence about sessions already in the history counts duplicates minus
    // repeats: 4 - 2 = 2 in the row with both, and 1 - 1 = 0 in the row with a single repeat,
    // where the sentence is left out.
    const struct {
        const char* name;
        // When nothing was imported, the wording "Every session in that backup" is used only if it
        // is true. An unreadable record beside two duplicates brings back the counted sentence
        // instead.
        SessionImportOutcome outcome;
        const char* message;
    } cases[] = {
        {"allNew", {4, 0, 0, {}}, "Nothing already in your history was changed or removed."},
        {"sameBackupAgain", {0, 4, 0, {}},
            "Every session in that backup was already in your history, so nothing changed.\n\n"
            "Nothing already in your history was changed or removed."},
        {"oneDuplicate", {3, 1, 0, {}},
            "1 session was already in your history and was left as recorded.\n\n"
            "Nothing already in your history was changed or removed."},
        {"threeDuplicatesOneInsert", {1, 3, 0, {}},
            "3 sessions were already in your history and were left as recorded.\n\n"
            "Nothing already in your history was changed or removed."},
        {"nothingImportedWithAnIssue", {0, 2, 0, issuesAt({4})},
            "2 sessions were already in your history and were left as recorded.\n\n"
            "1 session in the file couldn't be read and was skipped: Session 5: ends before it starts.\n\n"
            "Nothing already in your history was changed or removed."},
        {"oneConflict", {0, 1, 1, {}},
            "Every session in that backup was already in your history, so nothing changed.\n\n"
            "1 of those recorded different details from the copy on this computer. The copy on this computer was "
            "kept.\n\n"
            "Nothing already in your history was changed or removed."},
        {"conflictsAndIssues", {2, 5, 3, issuesAt({0, 1, 2, 7, 9})},
            "5 sessions were already in your history and were left as recorded.\n\n"
            "3 of those recorded different details from the copy on this computer. The copy on this computer was "
            "kept.\n\n"
            "5 sessions in the file couldn't be read and were skipped: Session 1: has a negative nudge count; "
            "Session 2: has a negative nudge count; Session 3: has a negative nudge count; and 2 more.\n\n"
            "Nothing already in your history was changed or removed."},
        {"oneRepeatInTheFile", {1, 1, 0, {}, 1},
            "1 session appears twice in the file; its second copy was skipped.\n\n"
            "Nothing already in your history was changed or removed."},
        {"repeatsBesideDuplicates", {1, 4, 1, {}, 2},
            "2 sessions were already in your history and were left as recorded.\n\n"
            "1 of those recorded different details from the copy on this computer. The copy on this computer was "
            "kept.\n\n"
            "The file lists some sessions more than once; 2 later copies were skipped.\n\n"
            "Nothing already in your history was changed or removed."},
        {"everyRecordInvalid", {0, 0, 0, issuesAt({0, 1})},
            "2 sessions in the file couldn't be read and were skipped: Session 1: has a negative nudge count; "
            "Session 2: has a negative nudge count.\n\n"
            "Nothing already in your history was changed or removed."},
    };
    for (const auto& row : cases) {
        // Names the row in a failure report, since the rows share one expectation.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SessionImportOutcome::message(row.outcome), text(row.message));
    }
}

TEST(SessionImportOutcome, TheIssueListNamesAtMostThreeRecords)
{
    // Without issues there is no text at all, so a caller can add the result without a stray
    // separator.
    EXPECT_EQ(SessionImportOutcome::issueList({}), QString());
    EXPECT_EQ(SessionImportOutcome::issueList(issuesAt({4})), text("Session 5: ends before it starts"));
    EXPECT_EQ(SessionImportOutcome::issueList(issuesAt({0, 4, 6})),
        text("Session 1: has a negative nudge count; Session 5: ends before it starts; "
             "Session 7: has a negative nudge count"));
    // The tail appears from the fourth record on: three are named and the count covers the rest.
    // With exactly three there is no tail.
    EXPECT_EQ(SessionImportOutcome::issueList(issuesAt({0, 1, 2, 3})),
        text("Session 1: has a negative nudge count; Session 2: has a negative nudge count; "
             "Session 3: has a negative nudge count; and 1 more"));
}

// ---- Import into a history

class BackupImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = ModelContainer::open(ModelConfiguration::temporary());
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the
        // container without checking it.
        ASSERT_TRUE(opened.has_value());
        m_container = std::move(*opened);
        m_history = std::make_unique<HistoryStore>(context(), m_clock,
            Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("en_US"))));
    }

    ModelContext& context() { return m_container->mainContext(); }
    HistoryStore& history() { return *m_history; }
    qint64 savedRows() { return SessionTable::rowCount(context().database()).value_or(-1); }
    // Reads through the context and not through the history, so a test can compare the store's
    // content with what the history reports.
    QList<PostureSession> storedSessions()
    {
        QList<PostureSession> sessions;
        auto fetched = context().fetch(SessionFetch::all());
        for (StoredSession& row : fetched.value()) {
            sessions.append(row.session);
        }
        return sessions;
    }
    // The full import path from bytes. A decoding error returns before the history is touched, and
    // both steps share one error type, so a test sees one result whichever of them failed.
    std::expected<SessionImportOutcome, SessionBackupError> importBytes(const QByteArray& data)
    {
        auto document = SessionBackupDocument::decode(data);
        if (!document) {
            return std::unexpected(document.error());
        }
        return SessionBackupTransfer::merge(history(), *document);
    }

    // The order matters for destruction: the history is released before the container and the
    // clock it refers to.
    VirtualScheduler m_clock{test::march13};
    std::unique_ptr<ModelContainer> m_container;
    std::unique_ptr<HistoryStore> m_history;
};

// Sessions as the engine saves them: dates with sub-millisecond fractions, a recorded series.
QList<PostureSession> recordedSessions(int count)
{
    QList<PostureSession> sessions;
    for (int i = 0; i < count; ++i) {
        // Each call brings a new identifier, so the sessions count as different ones although most
        // of their content is the same.
        PostureSession session = test::validRecord().makeSession();
        // The last three digits of 0.123456 are below a millisecond and do not survive a backup.
        // They make the tests depend on the tolerance for dates.
        session.startDate = test::march13.addingSeconds(i * 3600.0 + 0.123456);
        session.endDate = session.startDate.addingSeconds(3000.000789);
        sessions.append(session);
    }
    return sessions;
}

TEST_F(BackupImportTest, AnExportReimportedIntoTheSameHistoryIsAllAlreadyThere)
{
    ASSERT_TRUE(history().insertSessions(recordedSessions(5)).has_value());
    const auto exported
        = SessionBackupTransfer::makeBackupData(storedSessions(), test::march13, QStringLiteral("0.1.0"));
    ASSERT_TRUE(exported.has_value());

    const auto outcome = importBytes(*exported);
    ASSERT_TRUE(outcome.has_value());
    // No conflicts, although the exported dates differ from the stored ones. The loss is below a
    // millisecond and the plan tolerates that.
    EXPECT_EQ(*outcome, (SessionImportOutcome{0, 5, 0, {}}));
    EXPECT_EQ(SessionImportOutcome::message(*outcome),
        text("Every session in that backup was already in your history, so nothing changed.\n\n"
             "Nothing already in your history was changed or removed."));
    EXPECT_EQ(savedRows(), 5);
    // The one change is the preparing insert. An import that adds nothing does not count as a
    // change.
    EXPECT_EQ(history().revision(), 1);
}

// Sessions with a full recorded series each: a few of them make more than a megabyte of backup.
QList<PostureSession> longSessions(int count)
{
    QList<PostureSession> sessions = recordedSessions(count);
    for (int i = 0; i < count; ++i) {
        QList<SessionSample> samples;
        for (int point = 0; point < 600; ++point) {
            // The 600 points lie 5 s apart, so the last falls at 3,000 s, the nominal session
            // length. Division by 3 and the sine give numbers with many digits, which makes the
            // backup large and tests exact number texts. Adding the session's number inside the
            // sine gives each session a different curve.
            samples.append({5.0 * (point + 1), 12.0 + 9.0 * std::sin(point * 0.1 + i), 9.5 + point * 1e-3 / 3});
        }
        sessions[i].sampleSeriesData = SessionSample::encodeSeries(samples).value();
    }
    return sessions;
}

TEST_F(BackupImportTest, TheFileExportIsTheEncodedWholeHistoryByteForByte)
{
    // Over a megabyte, with an identifier stored twice (the one with the later end is the
    // history's) and a session not yet saved.
    QList<PostureSession> sessions = longSessions(14);
    ASSERT_TRUE(history().insertSessions(sessions).has_value());
    PostureSession older = sessions[3];
    // The copy with the earlier end loses against the one already stored. Its single-point series
    // would stand out if the export picked the wrong copy.
    older.endDate = older.endDate.addingSeconds(-60.0);
    older.sampleSeriesData = SessionSample::encodeSeries({{5.0, 1.0, 6.0}}).value();
    ASSERT_TRUE(history().insertSessions({older}).has_value());
    // Inserted into the context without a save. An export that read just the saved rows would miss
    // it.
    context().insert(recordedSessions(1).front());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Stelvane-Backup-2025-03-13.stelvanebackup"));
    ASSERT_TRUE(SessionBackupTransfer::exportFile(history(), path, test::march13, QStringLiteral("0.1.0")));

    // The points are asked for explicitly, because the comparison has to encode each session with
    // its series.
    const auto whole = history().allSessions(SessionFetch::Series::included);
    ASSERT_TRUE(whole.has_value());
    // 14 sessions, one second copy of an identifier and one unsaved session make 16. The repeated
    // identifier is shown once, which leaves 15.
    ASSERT_EQ(whole->size(), 15);
    const auto expected = SessionBackupTransfer::makeBackupData(*whole, test::march13, QStringLiteral("0.1.0"));
    ASSERT_TRUE(expected.has_value());
    // Keeps the test honest about size: with shorter sessions the export could fall below the
    // 1,048,576 bytes it is meant to exceed.
    ASSERT_GT(expected->size(), 1 << 20);
    const auto written = SessionBackupTransfer::readFile(path);
    ASSERT_TRUE(written.has_value());
    // The export to a file and the encoding in memory are separate entry points. Equal bytes show
    // that they agree in order, numbers and layout.
    EXPECT_EQ(*written, *expected);
    EXPECT_EQ(test::permissionBits(path), 0600);

    const auto document = SessionBackupDocument::decode(*written);
    ASSERT_TRUE(document.has_value());
    ASSERT_EQ(document->sessions.size(), 15);
    for (qsizetype i = 0; i < whole->size(); ++i) {
        // Dates keep milliseconds only; every point reads back exactly.
        EXPECT_EQ(document->sessions[i].id, (*whole)[i].id);
        EXPECT_EQ(document->sessions[i].samples, (*whole)[i].samples());
    }
}

TEST_F(BackupImportTest, AFailedFileExportLeavesTheOldFileAsItWas)
{
    ASSERT_TRUE(history().insertSessions(longSessions(2)).has_value());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("old.stelvanebackup"));
    ASSERT_TRUE(SessionBackupTransfer::writeFile(path, "old"));
    const auto full = SessionBackupTransfer::makeBackupData(
        history().allSessions(SessionFetch::Series::included).value(), test::march13, std::nullopt);
    ASSERT_TRUE(full.has_value());

    // One byte less than the backup needs, so the limit is met only at the very end of the output.
    // The old file must survive even this late failure.
    const auto tooLarge
        = SessionBackupTransfer::exportFile(history(), path, test::march13, std::nullopt, full->size() - 1);
    ASSERT_FALSE(tooLarge.has_value());
    // A limit exceeded on export is reported as a failed write, since the user is saving and not
    // opening a file.
    EXPECT_EQ(tooLarge.error().kind, SessionBackupError::Case::writeFailed);
    EXPECT_EQ(SessionBackupTransfer::readFile(path).value(), QByteArray("old"));

    const auto noFolder = SessionBackupTransfer::exportFile(
        history(), folder.filePath(QStringLiteral("no/such/folder/x.stelvanebackup")), test::march13, std::nullopt);
    ASSERT_FALSE(noFolder.has_value());
    EXPECT_EQ(noFolder.error().kind, SessionBackupError::Case::writeFailed);
    EXPECT_FALSE(noFolder.error().detail.isEmpty());

    // Renaming the table makes reads of the history fail. This comes last because the history
    // cannot be used afterwards.
    ASSERT_TRUE(context().database().execute("ALTER TABLE ZPOSTURESESSION RENAME TO ZGONE").has_value());
    const auto unreadable = SessionBackupTransfer::exportFile(history(), path, test::march13, std::nullopt);
    ASSERT_FALSE(unreadable.has_value());
    EXPECT_EQ(unreadable.error().kind, SessionBackupError::Case::writeFailed);
    EXPECT_EQ(SessionBackupTransfer::readFile(path).value(), QByteArray("old"));
}

// FAT and exFAT drives refuse every change of mode: both exports reach such a drive all the same,
// and fail only when their bytes cannot be written.
TEST_F(BackupImportTest, ExportsReachADriveThatRefusesModeChangesAndFailOnlyToWrite)
{
    ASSERT_TRUE(history().insertSessions(longSessions(2)).has_value());
    const auto failing = [](int error) {
        return [error](auto&&...) {
            errno = error;
            return -1;
        };
    };
    // Just the mode change is replaced; the calls not named here keep their defaults, so bytes
    // really reach the temporary folder.
    const FileCalls usbStick{.changeMode = failing(EPERM)};
    const FileCalls fullStick{.changeMode = failing(EPERM), .write = failing(ENOSPC)};
    QTemporaryDir stick;
    const QString csv = stick.filePath(QStringLiteral("Stelvane-2025-03-13.csv"));
    const QString backup = stick.filePath(QStringLiteral("Stelvane-Backup-2025-03-13.stelvanebackup"));

    ASSERT_TRUE(SessionBackupTransfer::writeFile(csv, "Start,End\n", usbStick).has_value());
    // The size limit is spelled out with its regular constant because the replaced calls come
    // after it in the parameter list.
    ASSERT_TRUE(SessionBackupTransfer::exportFile(
        history(), backup, test::march13, std::nullopt, SessionBackupDocument::maximumFileSize, usbStick)
            .has_value());
    EXPECT_EQ(SessionBackupTransfer::readFile(csv).value(), QByteArray("Start,End\n"));
    EXPECT_EQ(SessionBackupDocument::decode(SessionBackupTransfer::readFile(backup).value())->sessions.size(), 2);

    const auto csvFailed = SessionBackupTransfer::writeFile(csv, "other", fullStick);
    const auto backupFailed = SessionBackupTransfer::exportFile(
        history(), backup, test::march13, std::nullopt, SessionBackupDocument::maximumFileSize, fullStick);
    for (const auto& failed : {csvFailed, backupFailed}) {
        ASSERT_FALSE(failed.has_value());
        // Both calls fail on this drive, first the mode change and then the write. The message
        // must carry the reason for the write, so the tolerated EPERM may not show up in it.
        EXPECT_EQ(failed.error(), SessionBackupError::writeFailed(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    }
    // The files from the first round are still complete: a full drive does not cost the user the
    // previous export.
    EXPECT_EQ(SessionBackupTransfer::readFile(csv).value(), QByteArray("Start,End\n"));
    EXPECT_EQ(SessionBackupDocument::decode(SessionBackupTransfer::readFile(backup).value())->sessions.size(), 2);
}

TEST_F(BackupImportTest, AnExportRestoresEveryFieldIntoAnEmptyHistory)
{
    // These sessions are not inserted into the history, so whatever is found there later came out
    // of the backup.
    const QList<PostureSession> original = recordedSessions(3);
    const auto exported = SessionBackupTransfer::makeBackupData(original, test::march13, std::nullopt);
    ASSERT_TRUE(exported.has_value());

    const auto outcome = importBytes(*exported);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, (SessionImportOutcome{3, 0, 0, {}}));
    EXPECT_EQ(SessionImportOutcome::message(*outcome), text("Nothing already in your history was changed or removed."));
    // Three sessions enter as a single change.
    EXPECT_EQ(history().revision(), 1);
    for (const PostureSession& session : original) {
        const auto restored = history().session(session.id);
        ASSERT_TRUE(restored.has_value());
        // Allows half a millisecond. A fraction of 0.123456 s kept as 0.123 s is 0.000456 s off,
        // which is still inside.
        EXPECT_NEAR(restored->startDate.secondsSince(session.startDate), 0.0, 0.0005);
        // Compares the stored bytes and not just the points: a series must not change its form on
        // the way through a backup.
        EXPECT_EQ(restored->sampleSeriesData, session.sampleSeriesData);
        EXPECT_EQ(restored->sensitivityRaw, session.sensitivityRaw);
    }
}

TEST_F(BackupImportTest, ASkippedOrRepeatedRecordIsCountedAndTheRestGoesIn)
{
    // The expected counts add up to five records: one imported, one repeat and three refused, at
    // positions 1, 4 and 5 as the user counts them.
    const auto outcome = importBytes(test::backupFixture("mixed-records.stelvanebackup"));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->imported, 1);
    // The history was empty, so this one duplicate is the repeat itself. It is included in both
    // numbers.
    EXPECT_EQ(outcome->duplicates, 1);
    EXPECT_EQ(outcome->conflicts, 0);
    EXPECT_EQ(outcome->repeatedInFile, 1);
    // The history was empty: the duplicate is a repeat within the file, and is named so.
    EXPECT_EQ(SessionImportOutcome::message(*outcome),
        text("1 session appears twice in the file; its second copy was skipped.\n\n"
             "3 sessions in the file couldn't be read and were skipped: Session 1: ends before it starts; "
             "Session 4: uses a sensitivity setting this version doesn't recognize; "
             "Session 5: has a posture timeline that runs backwards.\n\n"
             "Nothing already in your history was changed or removed."));
    const auto stored = history().session(QUuid::fromString(u"22222222-2222-4222-8222-222222222222"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->warningCount, 1); // the first occurrence
}

TEST_F(BackupImportTest, AFailingInsertLeavesNothingBehind)
{
    const QList<PostureSession> before = recordedSessions(1);
    // Must come before the trigger is created, which refuses any later insert into the table.
    ASSERT_TRUE(history().insertSessions(before).has_value());
    ASSERT_TRUE(context()
            .database()
            .execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ZPOSTURESESSION "
                     "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
            .has_value());

    const auto outcome = importBytes(test::backupFixture("two-sessions.stelvanebackup"));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().kind, SessionBackupError::Case::saveFailed);
    EXPECT_TRUE(outcome.error().detail.contains(text("disk is full")));
    // The advice promises that the history is unchanged. The checks that follow hold the import to
    // that promise.
    EXPECT_TRUE(
        outcome.error().recoverySuggestion().endsWith(text(" Your history is exactly as it was before the import.")));
    // Pending inserts left in the context would be written by the next unrelated save, so the
    // failed ones must be gone from memory too.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(savedRows(), 1);
    EXPECT_EQ(storedSessions().size(), 1);
    EXPECT_EQ(history().revision(), 1);
}

TEST_F(BackupImportTest, AHistoryThatCannotBeReadIsNotTakenForAnEmptyOne)
{
    ASSERT_TRUE(history().insertSessions(recordedSessions(1)).has_value());
    // After this the stored sessions cannot be read. Taking that for an empty history would make
    // each record in the file look new, so the import has to stop with an error.
    ASSERT_TRUE(context().database().execute("ALTER TABLE ZPOSTURESESSION RENAME TO ZGONE").has_value());

    const auto outcome = importBytes(test::backupFixture("two-sessions.stelvanebackup"));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().kind, SessionBackupError::Case::saveFailed);
    EXPECT_FALSE(context().hasChanges());
}

// The worker plans against the store's file through a connection of its own, one stored
// session at a time: of an identifier stored more than once it keeps the copy that the
// history shows, as the main thread's read does.
TEST(StoredBackupRecordsTest, OfARepeatedIdentifierTheCopyTheHistoryShowsIsPlannedAgainst)
{
    struct Row {
        const char* name;
        void (*edit)(PostureSession&);
        // Tells which copy wins: true for the one inserted second, which is marked with 99 nudges.
        bool laterCopyKept;
    };
    // The rows give the ranking: the later end wins, then the longer monitored time, and on a full
    // tie the copy that is read first stays.
    const Row rows[] = {
        {"a later end", [](PostureSession& s) { s.endDate = s.endDate.addingSeconds(60.0); }, true},
        {"the same end, more monitored time", [](PostureSession& s) { s.goodPostureDuration += 60.0; }, true},
        {"the same end, less monitored time", [](PostureSession& s) { s.goodPostureDuration -= 60.0; }, false},
        {"the same rank", [](PostureSession&) {}, false},
    };
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Stelvane.store"));
    // The store must be a file here, because the worker's reader is given a path and opens its own
    // connection.
    auto container = ModelContainer::open(ModelConfiguration::local(file)).value();
    // Each later copy starts a second earlier, so it is read after the first, and is marked
    // by its nudge count.
    QList<QUuid> ids;
    for (const Row& row : rows) {
        const PostureSession first = test::validRecord().makeSession();
        PostureSession later = first;
        later.startDate = first.startDate.addingSeconds(-1.0);
        later.warningCount = 99;
        // The edit runs after the start was moved, and none of the edits touches the start or the
        // marker, so the reading order and the mark stay valid in each row.
        row.edit(later);
        container->mainContext().insert(first);
        container->mainContext().insert(later);
        // Kept in the order of the rows, so that index i below refers to both.
        ids.append(first.id);
    }
    // Another connection sees only committed data, so the save has to come before the read.
    ASSERT_TRUE(container->mainContext().save().has_value());
    VirtualScheduler clock{test::march13};
    HistoryStore history(container->mainContext(), clock,
        Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("en_US"))));

    const auto read = StoredBackupRecords::read(file);
    const auto shown = SessionBackupTransfer::existingRecords(history);
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(shown.has_value());
    // Eight stored sessions share four identifiers, so four records are expected.
    EXPECT_EQ(read->size(), ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const SessionBackupRecord record = read->value(ids[i]);
        EXPECT_EQ(record.warningCount == 99, rows[i].laterCopyKept);
        // Both routes must choose the same copy with the same content. Otherwise a session could
        // be a conflict on the worker and a plain duplicate on the main thread.
        EXPECT_EQ(record, shown->value(ids[i]));
    }
}

// ---- Files

TEST(SessionBackupFile, RefusesAFileOverTheLimitWithoutReadingIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.stelvanebackup"));
    const QByteArray fixture = test::backupFixture("two-sessions.stelvanebackup");
    {
        // The inner scope closes the file, which flushes its buffered bytes before the size is
        // measured and the content read.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fixture);
        // Spaces after the document are valid JSON whitespace, so the file grows by five million
        // bytes and still decodes.
        file.write(QByteArray(5'000'000, ' '));
    }
    const auto whole = SessionBackupTransfer::readFile(path);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->size(), fixture.size() + 5'000'000);
    EXPECT_TRUE(SessionBackupDocument::decode(*whole).has_value());

    // Two million bytes below the real size. The error names the full size of the file, so it was
    // not worked out by reading up to the limit.
    const qint64 limit = fixture.size() + 3'000'000;
    EXPECT_EQ(SessionBackupTransfer::readFile(path, limit).error(),
        SessionBackupError::tooLarge(fixture.size() + 5'000'000, limit));
    // The limit is inclusive: a file of exactly this many bytes is read, and one more byte is
    // refused.
    const qint64 exact = fixture.size() + 5'000'000;
    EXPECT_EQ(SessionBackupTransfer::readFile(path, exact).value().size(), exact);
    // Bytes past the limit are refused without parsing.
    EXPECT_EQ(
        SessionBackupDocument::decode(*whole + ' ', exact).error(), SessionBackupError::tooLarge(exact + 1, exact));
}

// A file may report a size of 0 (files under /proc do) or grow while it is read: the read goes
// on to the end of what arrives, but stops one byte past the limit.
TEST(SessionBackupFile, AFileLongerThanItsReportedSizeIsReadToItsEnd)
{
    const QString maps = QStringLiteral("/proc/self/maps");
    // A precondition of the test: the kernel reports size 0 here although the file has content, so
    // a reader that trusted the size would return nothing.
    ASSERT_EQ(QFileInfo(maps).size(), 0);
    const auto whole = SessionBackupTransfer::readFile(maps);
    ASSERT_TRUE(whole.has_value());
    // Longer than 4,096 bytes, so a reader that stopped after one small piece would be noticed.
    // The line break at the end shows that the last line arrived whole.
    EXPECT_GT(whole->size(), 4096);
    EXPECT_TRUE(whole->endsWith('\n'));
    // The true size is unknown here, so the error reports what was read: one byte more than the
    // limit, 101 for 100. That extra byte is enough to tell "too long" from "exactly full".
    EXPECT_EQ(SessionBackupTransfer::readFile(maps, 100).error(), SessionBackupError::tooLarge(101, 100));
}

// Whatever is chosen in the open panel is refused at once unless it is a regular file within
// the limit: nothing waits on a FIFO or reads a device without end.
TEST(SessionBackupFile, AFileOfTheWrongKindIsRefusedAtOnce)
{
    constexpr qint64 limit = 4096;
    const auto unreadable
        = [](const char* detail) { return SessionBackupError::unreadableFile(QString::fromLatin1(detail)); };
    // Keyed by the names that the shared list of files uses. A name missing here makes at() throw,
    // so a kind added there fails this test until its message is decided.
    const std::map<std::string, SessionBackupError> expected = {
        {"a FIFO", unreadable("It is not an ordinary file.")},
        {"a link to /dev/zero", unreadable("It is not an ordinary file.")},
        {"a folder", unreadable("It is a folder, not a file.")},
        {"a file one byte over the limit", SessionBackupError::tooLarge(limit + 1, limit)},
    };
    for (const test::WrongKindFile& row : test::wrongKindFiles()) {
        SCOPED_TRACE(row.name);
        // A new folder for each row, so the same file name can be used again for a different kind
        // of file.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("chosen.stelvanebackup"));
        // The limit is passed along because one of the rows needs a file exactly one byte longer.
        ASSERT_TRUE(row.make(path, limit));
        EXPECT_EQ(SessionBackupTransfer::readFile(path, limit).error(), expected.at(row.name));
    }
}

TEST(SessionBackupFile, FailuresCarryTheSystemsDescription)
{
    QTemporaryDir folder;
    const auto missing = SessionBackupTransfer::readFile(folder.filePath(QStringLiteral("gone.stelvanebackup")));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, SessionBackupError::Case::unreadableFile);
    // The system's own description comes first and the advice for the user after it.
    EXPECT_EQ(missing.error().recoverySuggestion(),
        QStringLiteral("No such file or directory. Check the file is still where you left it, then try again."));

    const auto directory = SessionBackupTransfer::readFile(folder.path());
    ASSERT_FALSE(directory.has_value());
    EXPECT_EQ(directory.error().kind, SessionBackupError::Case::unreadableFile);

    const auto unwritable
        = SessionBackupTransfer::writeFile(folder.filePath(QStringLiteral("no/such/folder/x.stelvanebackup")), "{}");
    // The parent folder does not exist. Writing does not create it but reports a failure.
    ASSERT_FALSE(unwritable.has_value());
    EXPECT_EQ(unwritable.error().kind, SessionBackupError::Case::writeFailed);

    const QString path = folder.filePath(QStringLiteral("Stelvane-Backup-2025-03-13.stelvanebackup"));
    // Writing into the same temporary folder succeeds, so the failure above was due to the missing
    // subfolder.
    ASSERT_TRUE(SessionBackupTransfer::writeFile(path, "{}").has_value());
    EXPECT_EQ(SessionBackupTransfer::readFile(path).value(), QByteArray("{}"));
}

TEST(SessionBackupFile, ABackupIsOwnerOnlyUnderTheUsualUmask)
{
    // Under this mask a file created in the ordinary way, with mode 0666, ends up as 0644. The
    // expected 0600 can therefore not come from the mask and must be set by the export.
    const test::ScopedUmask umask(022);
    QTemporaryDir folder;
    const QString fresh = folder.filePath(QStringLiteral("new.stelvanebackup"));
    ASSERT_TRUE(SessionBackupTransfer::writeFile(fresh, "{}").has_value());
    EXPECT_EQ(test::permissionBits(fresh), 0600);

    // Replacing a file that everyone could read does not keep its mode.
    const QString replaced = folder.filePath(QStringLiteral("old.stelvanebackup"));
    QFile old(replaced);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // Confirms the starting point: the old file is readable by everyone. Without this check the
    // test could pass even if the mode were simply kept.
    ASSERT_EQ(test::permissionBits(replaced), 0644);
    ASSERT_TRUE(SessionBackupTransfer::writeFile(replaced, "{}").has_value());
    EXPECT_EQ(test::permissionBits(replaced), 0600);
}

TEST(SessionBackupFile, AHistoryTooLargeToReadBackIsNotExported)
{
    const QList<PostureSession> sessions = recordedSessions(3);
    const auto full = SessionBackupTransfer::makeBackupData(sessions, test::march13, std::nullopt);
    ASSERT_TRUE(full.has_value());
    // One byte below the size just measured. The limit protects the user from a backup that the
    // import would later refuse as too large.
    const auto refused = SessionBackupTransfer::makeBackupData(sessions, test::march13, std::nullopt, full->size() - 1);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, SessionBackupError::Case::writeFailed);
}

} // namespace
} // namespace stelvane
