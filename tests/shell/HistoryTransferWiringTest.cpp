#include "app/screen_models/HistoryViewModel.h"
#include "app/shell/FilePanel.h"
#include "app/shell/HistoryPlaceholder.h"
#include "app/shell/HistoryTransferBar.h"
#include "app/storage/HistoryStore.h"
#include "tests/shell/ContainerFixture.h"
#include "tests/support/TestFiles.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// The box's second text as the user reads it.
QString shownDetail(const QMessageBox& box)
{
    return QTextDocumentFragment::fromHtml(box.informativeText()).toPlainText();
}

// Answers each panel with what the test set, and keeps what it was asked.
class FakeFilePanel final : public FilePanel {
public:
    std::optional<QString> chooseSaveLocation(QWidget*, const Request& request) override
    {
        saveRequests.append(request);
        return saveAnswer;
    }
    std::optional<QString> chooseFileToOpen(QWidget*, const Request& request) override
    {
        openRequests.append(request);
        return openAnswer;
    }

    std::optional<QString> saveAnswer;
    std::optional<QString> openAnswer;
    QList<Request> saveRequests;
    QList<Request> openRequests;
};

// The started container over a session store in a file, and its history placeholder with a
// fake file panel. Imports run on the real thread pool.
class HistoryTransferWiringTest : public test::ContainerFixture {
protected:
    void SetUp() override
    {
        store = ModelContainer::open(ModelConfiguration::local(folder.filePath(QStringLiteral("Stelvane.store"))))
                    .value();
        container = build();
        container->start();
        test::settle();
        placeholder = std::make_unique<HistoryPlaceholder>(container->history(), &files);
        bar = placeholder->transferBar();
        ASSERT_NE(bar, nullptr);
    }

    void storeSessions(int count)
    {
        for (int i = 0; i < count; ++i) {
            const Date end = start.addingSeconds(-86'400.0 * i);
            store->mainContext().insert(
                PostureSession{.startDate = end.addingSeconds(-1800.0), .endDate = end, .goodPostureDuration = 1800.0});
        }
        ASSERT_TRUE(store->mainContext().save().has_value());
        container->history().reload();
    }

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
    FakeFilePanel files;
    std::unique_ptr<AppContainer> container;
    std::unique_ptr<HistoryPlaceholder> placeholder;
    HistoryTransferBar* bar = nullptr;
};

TEST_F(HistoryTransferWiringTest, ABackupExportedAndImportedAgainSaysNothingNewWhileTheScreenStaysFree)
{
    storeSessions(2);
    HistoryViewModel& history = container->history();
    files.saveAnswer = path("backup.stelvanebackup");
    bar->exportBackupButton().click();
    ASSERT_EQ(files.saveRequests.size(), 1);
    EXPECT_EQ(files.saveRequests[0].proposedName, history.backupFileName());
    EXPECT_TRUE(QFile::exists(*files.saveAnswer));
    EXPECT_EQ(bar->resultBox(), nullptr); // a successful export says nothing

    files.openAnswer = files.saveAnswer;
    bar->importBackupButton().click();
    EXPECT_EQ(files.openRequests[0].prompt, QStringLiteral("Import"));
    // The click came back with the file still to read; the bar shows the import running.
    EXPECT_TRUE(history.isImporting());
    EXPECT_TRUE(bar->isBusyShown());
    EXPECT_FALSE(bar->importBackupButton().isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !history.isImporting(); }, 30'000));
    EXPECT_FALSE(bar->isBusyShown());
    EXPECT_TRUE(bar->importBackupButton().isEnabled());
    QMessageBox* box = bar->resultBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Nothing new to import"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_TRUE(shownDetail(*box).startsWith(QStringLiteral("Every session in that backup was already")));
    EXPECT_EQ(container->historyStore().allSessions()->size(), 2);

    box->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(history.transferResult());
    EXPECT_EQ(bar->resultBox(), nullptr);
}

TEST_F(HistoryTransferWiringTest, TheCsvHoldsOneLinePerSessionAndAFailedWriteIsShownAsPlainText)
{
    EXPECT_FALSE(bar->exportCSVButton().isEnabled());
    EXPECT_FALSE(bar->exportBackupButton().isEnabled());
    EXPECT_TRUE(bar->importBackupButton().isEnabled());
    EXPECT_FALSE(bar->isBusyShown());
    storeSessions(3);
    ASSERT_TRUE(bar->exportCSVButton().isEnabled());

    // A cancelled panel writes nothing and shows nothing.
    bar->exportCSVButton().click();
    EXPECT_EQ(bar->resultBox(), nullptr);

    files.saveAnswer = path("history.csv");
    bar->exportCSVButton().click();
    EXPECT_EQ(files.saveRequests.last().proposedName, container->history().csvFileName());
    const QList<QByteArray> lines = test::readAll(*files.saveAnswer).split('\n');
    EXPECT_EQ(lines.size(), 5); // the header, three sessions, and the empty end after the last line feed
    EXPECT_EQ(lines.last(), QByteArray());
    EXPECT_EQ(bar->resultBox(), nullptr);

    files.saveAnswer = path("missing/history.csv");
    bar->exportCSVButton().click();
    QMessageBox* box = bar->resultBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("The CSV file couldn't be saved."));
    EXPECT_TRUE(shownDetail(*box).endsWith(QStringLiteral(" Try a different folder.")));

    // The system's message reads as written, markup and all; the new result replaces the box.
    container->history().setTransferResult(
        HistoryTransferResult::failed(SessionBackupError::exportFailed(QStringLiteral("<b>Disk</b> full."))));
    ASSERT_NE(bar->resultBox(), nullptr);
    EXPECT_EQ(shownDetail(*bar->resultBox()), QStringLiteral("<b>Disk</b> full. Try a different folder."));
}

} // namespace
} // namespace stelvane
