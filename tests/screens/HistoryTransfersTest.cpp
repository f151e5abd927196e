/*
 * Drives the History screen's backup and CSV transfers from the toolbar to the file and back. A
 * test sets an answer in the fake file panel, triggers a toolbar action, then checks the file, the
 * model's result and the alert in the fake dialogs. Exports finish within the trigger, while an
 * import stops at the `jobs` queue until runImport() drains it, so a test can look at the state in
 * between. The result stays in the model as transferResult() while its alert is open, and
 * dismissing the alert clears both.
 */
#include "app/screens/history/HistoryTransfers.h"
#include "app/screens/history/HistoryToolbar.h"
#include "app/screens/history/HistoryView.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/screen_models/HistoryModelFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/ui_kit/FakeDialogs.h"
#include "tests/ui_kit/FakeFilePanel.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace stelvane::test {

namespace {

// Comes before the fixture, which opens its store in the folder.
struct StoreFolder {
    // Bases are destroyed in reverse order, so the folder and the store file in it are removed
    // only after the fixture that uses them is gone.
    QTemporaryDir folder;
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
};

// The History screen and its toolbar over the real model on a session store in a temporary
// file, with fake panels and dialogs. The model's import work waits in `jobs` until a test runs it.
class HistoryTransfersTest : protected StoreFolder, public HistoryModelFixture {
protected:
    // path() can be called here because StoreFolder, the first base, is already built when the
    // second base's arguments are evaluated.
    HistoryTransfersTest()
        : HistoryModelFixture(ModelConfiguration::local(path("Stelvane.store")))
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The runner only queues the job, so nothing of an import happens until a test asks for
        // it. It captures `this`, which outlives the model because the model is a member.
        model = std::make_unique<HistoryViewModel>(HistoryViewModel::Sources{.history = m_history,
            .clock = m_clock,
            .calendars = m_calendars,
            .runInBackground = [this](std::function<void()> job) { jobs.push_back(std::move(job)); }});
        view = std::make_unique<HistoryView>(kit, *model);
        // makeToolbar() returns a raw pointer, and this unique_ptr takes ownership of it.
        toolbar.reset(view->makeToolbar(dialogs, files));
        view->show();
    }

    // Runs the waiting import work, then what it handed back to the main thread: the check,
    // then the insert, which a store file gets as a job of its own.
    void runImport()
    {
        // Exactly one job must wait at the start. An import that never began, or one that began
        // twice, fails here instead of passing as an empty loop.
        ASSERT_EQ(jobs.size(), 1u);
        while (!jobs.empty()) {
            // The job leaves the queue before it runs, because the job or the queued work after it
            // can push the next one into the same vector and move its elements.
            std::function<void()> job = std::move(jobs.front());
            jobs.erase(jobs.begin());
            job();
            runQueued();
        }
    }

    // Without an alert these two return an empty string, so a missing alert shows as a failed
    // comparison instead of a read from an empty container.
    QString shownTitle() const { return dialogs.alerts.empty() ? QString() : dialogs.alerts.front().alert.title; }
    QString shownMessage() const { return dialogs.alerts.empty() ? QString() : dialogs.alerts.front().alert.message; }

    // Members are destroyed from the last to the first: the toolbar, the view and the model go
    // before the job queue, panels and kit they were given.
    KitEnvironment kit;
    FakeDialogs dialogs;
    FakeFilePanel files;
    std::vector<std::function<void()>> jobs;
    std::unique_ptr<HistoryViewModel> model;
    std::unique_ptr<HistoryView> view;
    std::unique_ptr<HistoryToolbar> toolbar;
};

TEST_F(HistoryTransfersTest, ABackupSurvivesDeletingEverythingAndComesBackOnce)
{
    storeQuietly({sessionAt(berlin(6, 20, 9)), sessionAt(berlin(6, 20, 10)), sessionAt(berlin(6, 18, 9))});
    // SetUp() built the model before these sessions were stored, so the reload brings them in
    // before the export.
    model->reload();
    files.saveAnswer = path("backup.stelvanebackup");
    toolbar->exportBackupAction().trigger();
    ASSERT_EQ(files.saveRequests.size(), 1);
    // This reference points into the panel's list and is read again after the import, so no
    // further save request may be added before then.
    const FilePanel::Request& asked = files.saveRequests[0];
    EXPECT_EQ(asked.proposedName, QStringLiteral("Stelvane-Backup-2024-06-20.stelvanebackup"));
    EXPECT_EQ(asked.nameFilters,
        QStringList({QStringLiteral("Stelvane backup (*.stelvanebackup)"), QStringLiteral("JSON (*.json)")}));
    EXPECT_TRUE(QFile::exists(*files.saveAnswer));
    // A successful export says nothing.
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_FALSE(model->transferResult());

    toolbar->deleteAllButton().click();
    dialogs.answer(true);
    EXPECT_TRUE(view->showsEmptyState());

    // The import reads the very file the export wrote, so the three sessions make the whole round
    // trip.
    files.openAnswer = files.saveAnswer;
    toolbar->importBackupAction().trigger();
    ASSERT_EQ(files.openRequests.size(), 1);
    EXPECT_EQ(files.openRequests[0].prompt, QStringLiteral("Import"));
    EXPECT_EQ(files.openRequests[0].nameFilters, asked.nameFilters);
    runImport();
    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_EQ(model->sessions().size(), 3);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(shownTitle(), QStringLiteral("3 sessions imported"));
    EXPECT_EQ(shownMessage(), QStringLiteral("Nothing already in your history was changed or removed."));
    EXPECT_EQ(dialogs.alerts.front().alert.buttonTitle, QStringLiteral("OK"));
    dialogs.dismissAlert();
    EXPECT_FALSE(model->transferResult());

    // The panel still holds the same answer, so the same file is read a second time. All three
    // sessions are in the store by now, and the count has to stay at 3 rather than become 6.
    toolbar->importBackupAction().trigger();
    runImport();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(shownTitle(), QStringLiteral("Nothing new to import"));
    EXPECT_TRUE(shownMessage().startsWith(QStringLiteral("Every session in that backup was already")));
    EXPECT_EQ(m_history.allSessions()->size(), 3);
}

TEST_F(HistoryTransfersTest, TheCsvIsWrittenWholeAndAFailedWriteShowsTheSystemsText)
{
    storeQuietly({sessionAt(berlin(6, 20, 9)), sessionAt(berlin(6, 19, 9))});
    model->reload();

    // A cancelled panel writes nothing and shows nothing.
    toolbar->exportCSVAction().trigger();
    ASSERT_EQ(files.saveRequests.size(), 1);
    EXPECT_EQ(files.saveRequests[0].proposedName, QStringLiteral("Stelvane-2024-06-20.csv"));
    EXPECT_EQ(files.saveRequests[0].nameFilters, QStringList{QStringLiteral("Comma-separated values (*.csv)")});
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.csv")}).isEmpty());
    EXPECT_TRUE(dialogs.alerts.empty());

    files.saveAnswer = path("history.csv");
    toolbar->exportCSVAction().trigger();
    const QByteArray written = readAll(*files.saveAnswer);
    EXPECT_EQ(written, model->makeCSV().toUtf8());
    // Times are written in UTC: 09:00 in Berlin on 20 June is two hours ahead, so the first row
    // starts at 07:00:00Z.
    EXPECT_TRUE(written.startsWith(
        "Start,End,Duration (s),Score,Nudges,Avg tilt (deg),Est. added neck load (kg)\n2024-06-20T07:00:00Z,"));
    // One header and two sessions, each ended by a line break, make three.
    EXPECT_EQ(written.count('\n'), 3);
    EXPECT_TRUE(dialogs.alerts.empty());

    files.saveAnswer = path("missing/history.csv");
    // Opening a file at the same impossible path gives the error text this system uses, and the
    // model's result is compared with that.
    QSaveFile refused(*files.saveAnswer);
    ASSERT_FALSE(refused.open(QIODevice::WriteOnly));
    toolbar->exportCSVAction().trigger();
    ASSERT_TRUE(model->transferResult());
    EXPECT_EQ(*model->transferResult(),
        HistoryTransferResult::failed(SessionBackupError::exportFailed(refused.errorString())));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(shownTitle(), QStringLiteral("The CSV file couldn't be saved."));
    // The system's text as a sentence of its own.
    EXPECT_EQ(shownMessage(), QStringLiteral("No such file or directory. Try a different folder."));
    EXPECT_FALSE(QFile::exists(*files.saveAnswer));
}

TEST_F(HistoryTransfersTest, ARunningImportShowsItsPhaseAndHoldsBackAnotherUntilItsResult)
{
    // The backup will hold just the one session the store already has, which is why the import at
    // the end finds nothing new.
    storeQuietly({sessionAt(berlin(6, 20, 9))});
    model->reload();
    files.saveAnswer = path("backup.stelvanebackup");
    toolbar->exportBackupAction().trigger();
    EXPECT_TRUE(toolbar->busyIndicator().isHidden());
    EXPECT_TRUE(toolbar->importBackupAction().isEnabled());

    files.openAnswer = files.saveAnswer;
    toolbar->importBackupAction().trigger();
    // isHidden() reads the indicator's own flag, so the check does not depend on the toolbar being
    // on screen.
    EXPECT_FALSE(toolbar->busyIndicator().isHidden());
    EXPECT_EQ(toolbar->busyText(), QStringLiteral("Reading backup\u2026"));
    EXPECT_FALSE(toolbar->importBackupAction().isEnabled());
    // The rest of the screen stays usable.
    EXPECT_TRUE(toolbar->exportCSVAction().isEnabled());
    EXPECT_TRUE(toolbar->deleteAllButton().isEnabled());
    EXPECT_TRUE(view->isEnabled());

    // A disabled item does nothing, even when triggered.
    toolbar->importBackupAction().trigger();
    EXPECT_EQ(files.openRequests.size(), 1);
    EXPECT_EQ(jobs.size(), 1u);

    runImport();
    EXPECT_TRUE(toolbar->busyIndicator().isHidden());
    EXPECT_TRUE(toolbar->importBackupAction().isEnabled());
    EXPECT_EQ(shownTitle(), QStringLiteral("Nothing new to import"));
}

TEST_F(HistoryTransfersTest, ANewResultReplacesAnUnreadAlertAndOnlyItsOkClearsIt)
{
    // A cancelled open panel starts nothing.
    toolbar->importBackupAction().trigger();
    EXPECT_TRUE(jobs.empty());
    EXPECT_FALSE(model->isImporting());

    // The panel accepts a path with no file behind it, so the failure comes from the queued job
    // and not from the trigger.
    files.openAnswer = path("absent.stelvanebackup");
    toolbar->importBackupAction().trigger();
    runImport();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    // A copy, since the model's own result is replaced further down.
    const HistoryTransferResult first = *model->transferResult();
    EXPECT_EQ(dialogs.alerts.front().alert, HistoryTransfers::alertFor(first));
    EXPECT_EQ(shownMessage(), first.error()->recoverySuggestion());

    // Texts from the system stay as they are: the alert shows them as plain text.
    const HistoryTransferResult second
        = HistoryTransferResult::failed(SessionBackupError::exportFailed(QStringLiteral("<b>Disk</b> full.")));
    model->setTransferResult(second);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    // This text already ends in a full stop, so none is added before the suggestion. The CSV
    // test's "No such file or directory" has none and gets one.
    EXPECT_EQ(shownMessage(), QStringLiteral("<b>Disk</b> full. Try a different folder."));

    dialogs.dismissAlert();
    EXPECT_FALSE(model->transferResult());
    EXPECT_TRUE(dialogs.alerts.empty());
}

} // namespace

} // namespace stelvane::test
