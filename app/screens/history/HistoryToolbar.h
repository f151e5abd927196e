#pragma once

#include <QWidget>

class QAbstractButton;
class QAction;
class QPushButton;
class QToolButton;

namespace stelvane {

class DialogPresenting;
class FilePanel;
class HistoryTransfers;
class HistoryViewModel;
class KitEnvironment;
class KitTextBlock;
class SettingsToolbarButton;

// The History screen's toolbar items in a row: the list-or-calendar picker, the Backup menu
// (export a backup, import one, export a CSV) with a busy indicator naming the import's phase
// while one runs, "Delete All" behind a confirmation, and the settings button. The picker, both
// exports and "Delete All" need sessions; "Import Backup…" waits only for a running import. It
// follows the model on its own, so the window can hold it apart from the screen.
class HistoryToolbar final : public QWidget {
    Q_OBJECT
public:
    // `kit`, `history`, `dialogs` and `files` must outlive the toolbar.
    HistoryToolbar(const KitEnvironment& kit, HistoryViewModel& history, DialogPresenting& dialogs, FilePanel& files,
        QWidget* parent = nullptr);

    QAbstractButton& listModeButton() const { return *m_listMode; }
    QAbstractButton& calendarModeButton() const { return *m_calendarMode; }
    QToolButton& backupMenuButton() const { return *m_backupMenu; }
    QAction& exportBackupAction() const { return *m_exportBackup; }
    QAction& importBackupAction() const { return *m_importBackup; }
    QAction& exportCSVAction() const { return *m_exportCSV; }
    // Shown while an import runs, with the phase's text.
    QWidget& busyIndicator() const { return *m_busy; }
    QString busyText() const;
    QPushButton& deleteAllButton() const { return *m_deleteAll; }
    SettingsToolbarButton& settingsButton() const { return *m_settings; }

    // Asks "Delete all history?"; confirming deletes every session.
    void confirmDeleteAll();

    static QString deleteAllMessage(bool everywhere);

private:
    void showState();

    void makeBackupMenu(const KitEnvironment& kit);
    void makeBusyIndicator();

    HistoryViewModel& m_history;
    DialogPresenting& m_dialogs;
    HistoryTransfers* m_transfers = nullptr;
    QAbstractButton* m_listMode = nullptr;
    QAbstractButton* m_calendarMode = nullptr;
    QToolButton* m_backupMenu = nullptr;
    QAction* m_exportBackup = nullptr;
    QAction* m_importBackup = nullptr;
    QAction* m_exportCSV = nullptr;
    QWidget* m_busy = nullptr;
    KitTextBlock* m_busyText = nullptr;
    QPushButton* m_deleteAll = nullptr;
    SettingsToolbarButton* m_settings = nullptr;
};

} // namespace stelvane
