#pragma once

#include "app/screen_models/HistoryTransferResult.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/ui_kit/DialogPresenting.h"

#include <QObject>
#include <QStringList>

#include <optional>

class QWidget;

namespace stelvane {

class FilePanel;

// The history's transfers behind the Backup menu: a backup export and a CSV export to the
// place a save panel gives, and a backup import from the file an open panel gives. A cancelled
// panel does nothing. Each result of the model shows once as an alert over the host's window,
// titled with the result's message; its OK clears the result, and a newer result takes the
// place of an unread one.
class HistoryTransfers final : public QObject {
    Q_OBJECT
public:
    // `history`, `files`, `dialogs` and `host` must outlive the transfers.
    HistoryTransfers(HistoryViewModel& history, FilePanel& files, DialogPresenting& dialogs, QWidget& host);
    // Takes an open alert away, unanswered.
    ~HistoryTransfers() override;

    void exportBackup();
    void importBackup();
    void exportCSV();

    // "Stelvane backup (*.stelvanebackup)", then JSON.
    static QStringList backupFilters();
    // The result's message over what to do about a failure or what an import did.
    static Alert alertFor(const HistoryTransferResult& result);
    // "Reading backup…", "Checking backup…", "Adding sessions…".
    static QString phaseText(HistoryViewModel::ImportPhase phase);

private:
    void showResult();

    HistoryViewModel& m_history;
    FilePanel& m_files;
    DialogPresenting& m_dialogs;
    QWidget& m_host;
    std::optional<HistoryTransferResult> m_shown;
    DialogPresenting::Withdraw m_withdraw;
};

} // namespace stelvane
