/*
 * Offers the history's transfers as buttons and reports how they end. A click asks the file panel
 * for a path and hands it to the model; the outcome comes back through the model's changed signal,
 * which refreshes the buttons and the result box. The last result shown is remembered, so further
 * signals carrying the same result do not open a second box. Dismissing the box clears the result
 * both here and in the model.
 */
#include "app/shell/HistoryTransferBar.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/shell/FilePanel.h"
#include "app/storage/SessionImportOutcome.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>

namespace stelvane {

namespace {

const QString backupFilter = QStringLiteral("Stelvane backup (*.stelvanebackup)");

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    return made;
}

// The alert's second text: what to do about a failure, or what an import did.
QString resultDetail(const HistoryTransferResult& result)
{
    // A result without an error is taken to carry an outcome, which is dereferenced unchecked
    // below.
    if (const SessionBackupError* error = result.error()) {
        return error->recoverySuggestion();
    }
    return SessionImportOutcome::message(*result.outcome());
}

} // namespace

HistoryTransferBar::HistoryTransferBar(HistoryViewModel& history, FilePanel& files, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_files(files)
    , m_exportBackup(button(QStringLiteral("exportBackupButton"), QStringLiteral("Export Backup…"), this))
    , m_importBackup(button(QStringLiteral("importBackupButton"), QStringLiteral("Import Backup…"), this))
    , m_exportCSV(button(QStringLiteral("exportCSVButton"), QStringLiteral("Export CSV for Spreadsheets…"), this))
    , m_busy(new QProgressBar(this))
{
    // No steps to count: the bar only says that an import is under way.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumWidth(120);
    m_busy->setAccessibleName(QStringLiteral("Importing"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_exportBackup);
    layout->addWidget(m_importBackup);
    layout->addWidget(m_exportCSV);
    layout->addWidget(m_busy);
    layout->addStretch(1);
    connect(m_exportBackup, &QPushButton::clicked, this, &HistoryTransferBar::exportBackup);
    connect(m_importBackup, &QPushButton::clicked, this, &HistoryTransferBar::importBackup);
    connect(m_exportCSV, &QPushButton::clicked, this, &HistoryTransferBar::exportCSV);
    connect(&m_history, &HistoryViewModel::changed, this, [this] {
        showState();
        showResult();
    });
    showState();
    showResult();
}

bool HistoryTransferBar::isBusyShown() const
{
    return !m_busy->isHidden();
}

void HistoryTransferBar::exportBackup()
{
    // The panel gets the top-level window rather than this bar. Without a path nothing reaches the
    // model.
    const auto path = m_files.chooseSaveLocation(window(),
        {.message = QStringLiteral("A complete backup of your session history, including each session's timeline."),
            .nameFilter = backupFilter,
            .proposedName = m_history.backupFileName()});
    if (path) {
        m_history.exportBackup(*path);
    }
}

void HistoryTransferBar::importBackup()
{
    const auto path = m_files.chooseFileToOpen(window(),
        {.message = QStringLiteral("Sessions are added to your history. Anything already recorded is kept."),
            .nameFilter = backupFilter,
            .prompt = QStringLiteral("Import")});
    if (path) {
        m_history.importBackup(*path);
    }
}

void HistoryTransferBar::exportCSV()
{
    const auto path = m_files.chooseSaveLocation(window(),
        {.nameFilter = QStringLiteral("Comma-separated values (*.csv)"), .proposedName = m_history.csvFileName()});
    if (path) {
        m_history.exportCSV(*path);
    }
}

void HistoryTransferBar::showState()
{
    // An empty history has nothing to export, while importing into it stays possible.
    const bool hasSessions = !m_history.sessions().isEmpty();
    m_exportBackup->setEnabled(hasSessions);
    m_exportCSV->setEnabled(hasSessions);
    m_importBackup->setEnabled(!m_history.isImporting());
    m_busy->setVisible(m_history.isImporting());
}

void HistoryTransferBar::showResult()
{
    const std::optional<HistoryTransferResult>& result = m_history.transferResult();
    // The model signals changed for other reasons too, such as new sessions; an unchanged result
    // leaves the open box alone.
    if (result == m_shownResult) {
        return;
    }
    m_shownResult = result;
    if (m_resultBox) {
        // A new result replaces one still on screen; a cleared one takes its box away.
        m_resultBox->disconnect(this);
        // Closing a message box emits finished. With that connection cut first, the handler below
        // does not run and wipe the new result from the model.
        m_resultBox->close();
        m_resultBox->deleteLater();
        m_resultBox = nullptr;
    }
    if (!result) {
        return;
    }
    // The bar is the box's parent, so a box still open goes away with it.
    m_resultBox = new QMessageBox(result->error() ? QMessageBox::Warning : QMessageBox::Information,
        QStringLiteral("Stelvane"), result->message(), QMessageBox::Ok, this);
    m_resultBox->setObjectName(QStringLiteral("transferResultBox"));
    m_resultBox->setTextFormat(Qt::PlainText);
    // The detail may carry a file name or a system message: escaped, it shows as written.
    m_resultBox->setInformativeText(Qt::convertFromPlainText(resultDetail(*result), Qt::WhiteSpaceNormal));
    connect(m_resultBox, &QMessageBox::finished, this, [this] {
        // The box is still emitting finished at this point, so its deletion waits for the event
        // loop.
        m_resultBox->deleteLater();
        m_resultBox = nullptr;
        // Forgotten before the model is told: if clearing it signals a change, showResult finds
        // both sides empty and returns. It also lets an equal result from a later transfer open a
        // box again.
        m_shownResult = std::nullopt;
        m_history.setTransferResult(std::nullopt);
    });
    // Returns at once, unlike exec, so the signal handler that led here is not held up while the
    // box is open.
    m_resultBox->open();
}

} // namespace stelvane
