#pragma once

#include "app/screen_models/HistoryTransferResult.h"

#include <QWidget>

#include <optional>

class QMessageBox;
class QProgressBar;
class QPushButton;

namespace stelvane {

class FilePanel;
class HistoryViewModel;

// The history's three transfers as buttons: export a backup, import one, export a CSV. The
// exports need sessions; an import can always start, except while one runs, which a busy
// indicator shows. Each result of the model appears once in a message box, as plain text;
// dismissing the box clears it from the model.
class HistoryTransferBar final : public QWidget {
    Q_OBJECT
public:
    // `history` and `files` must outlive the bar.
    HistoryTransferBar(HistoryViewModel& history, FilePanel& files, QWidget* parent = nullptr);

    QPushButton& exportBackupButton() const { return *m_exportBackup; }
    QPushButton& importBackupButton() const { return *m_importBackup; }
    QPushButton& exportCSVButton() const { return *m_exportCSV; }
    bool isBusyShown() const;
    // The open result box, if any.
    QMessageBox* resultBox() const { return m_resultBox; }

    void exportBackup();
    void importBackup();
    void exportCSV();

private:
    void showState();
    void showResult();

    HistoryViewModel& m_history;
    FilePanel& m_files;
    QPushButton* m_exportBackup = nullptr;
    QPushButton* m_importBackup = nullptr;
    QPushButton* m_exportCSV = nullptr;
    QProgressBar* m_busy = nullptr;
    QMessageBox* m_resultBox = nullptr;
    std::optional<HistoryTransferResult> m_shownResult;
};

} // namespace stelvane
