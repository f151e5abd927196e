/*
 * Connects the file panels and alerts to the view model's transfers. The export and import methods
 * ask for a path and hand it to the model, without waiting for a result here. Results come back
 * through the model's changed signal to showResult(), which compares them with m_shown and keeps
 * in m_withdraw the means to take the open alert away.
 */
#include "app/screens/history/HistoryTransfers.h"

#include "app/ui_kit/FilePanel.h"

#include <QWidget>

namespace stelvane {

HistoryTransfers::HistoryTransfers(
    HistoryViewModel& history, FilePanel& files, DialogPresenting& dialogs, QWidget& host)
    : QObject(&host)
    , m_history(history)
    , m_files(files)
    , m_dialogs(dialogs)
    , m_host(host)
{
    connect(&m_history, &HistoryViewModel::changed, this, &HistoryTransfers::showResult);
    // Covers a result that was already in the model before the connection was made.
    showResult();
}

// The open alert's callback captures this object, so the alert must not outlive it.
HistoryTransfers::~HistoryTransfers()
{
    if (m_withdraw) {
        m_withdraw();
    }
}

QStringList HistoryTransfers::backupFilters()
{
    return {QStringLiteral("Stelvane backup (*.stelvanebackup)"), QStringLiteral("JSON (*.json)")};
}

// A result without an error must carry an outcome, because the outcome is dereferenced without a
// further check.
Alert HistoryTransfers::alertFor(const HistoryTransferResult& result)
{
    if (const SessionBackupError* error = result.error()) {
        return {.title = result.message(), .message = error->recoverySuggestion()};
    }
    return {.title = result.message(), .message = SessionImportOutcome::message(*result.outcome())};
}

QString HistoryTransfers::phaseText(HistoryViewModel::ImportPhase phase)
{
    switch (phase) {
    case HistoryViewModel::ImportPhase::reading:
        return QStringLiteral("Reading backup\u2026");
    case HistoryViewModel::ImportPhase::checking:
        return QStringLiteral("Checking backup\u2026");
    case HistoryViewModel::ImportPhase::adding:
        return QStringLiteral("Adding sessions\u2026");
    }
    // Reached only by a value outside the enumerators; leaving out a default case lets compilers
    // warn about a phase not handled above.
    return {};
}

void HistoryTransfers::exportBackup()
{
    const auto path = m_files.chooseSaveLocation(m_host.window(),
        {.message = QStringLiteral("A complete backup of your session history, including each session's timeline."),
            .nameFilters = backupFilters(),
            .proposedName = m_history.backupFileName()});
    if (path) {
        m_history.exportBackup(*path);
    }
}

void HistoryTransfers::importBackup()
{
    const auto path = m_files.chooseFileToOpen(m_host.window(),
        {.message = QStringLiteral("Sessions are added to your history. Anything already recorded is kept."),
            .nameFilters = backupFilters(),
            .prompt = QStringLiteral("Import")});
    if (path) {
        m_history.importBackup(*path);
    }
}

void HistoryTransfers::exportCSV()
{
    const auto path = m_files.chooseSaveLocation(m_host.window(),
        {.nameFilters = {QStringLiteral("Comma-separated values (*.csv)")}, .proposedName = m_history.csvFileName()});
    if (path) {
        m_history.exportCSV(*path);
    }
}

void HistoryTransfers::showResult()
{
    const std::optional<HistoryTransferResult>& result = m_history.transferResult();
    // The model also signals changes unrelated to transfers, and the same result must not raise a
    // second alert.
    if (result == m_shown) {
        return;
    }
    m_shown = result;
    if (m_withdraw) {
        // A newer result replaces the one on screen; a cleared one takes it away.
        std::exchange(m_withdraw, {})();
    }
    if (!result) {
        return;
    }
    m_withdraw = m_dialogs.alert(&m_host, alertFor(*result), [this] {
        // Order matters: both members are cleared before the model is told. If that signals a
        // change, showResult() finds no result equal to no result and returns, instead of
        // withdrawing an alert already answered. Clearing m_shown also lets an equal result be
        // shown again later.
        m_withdraw = {};
        m_shown = std::nullopt;
        m_history.setTransferResult(std::nullopt);
    });
}

} // namespace stelvane
