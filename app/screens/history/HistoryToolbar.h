#pragma once

#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QPushButton;

namespace stelvane {

class DialogPresenting;
class HistoryViewModel;
class KitEnvironment;
class SettingsToolbarButton;

// The History screen's toolbar items in a row: the list-or-calendar picker, the transfers its
// host adds, "Delete All" behind a confirmation, and the settings button. The picker and
// "Delete All" need sessions. It follows the model on its own, so the window can hold it apart
// from the screen.
class HistoryToolbar final : public QWidget {
    Q_OBJECT
public:
    // `kit`, `history` and `dialogs` must outlive the toolbar.
    HistoryToolbar(
        const KitEnvironment& kit, HistoryViewModel& history, DialogPresenting& dialogs, QWidget* parent = nullptr);

    // Places `tools` after the picker.
    void addTransfers(QWidget* tools);

    QAbstractButton& listModeButton() const { return *m_listMode; }
    QAbstractButton& calendarModeButton() const { return *m_calendarMode; }
    QPushButton& deleteAllButton() const { return *m_deleteAll; }
    SettingsToolbarButton& settingsButton() const { return *m_settings; }

    // Asks "Delete all history?"; confirming deletes every session.
    void confirmDeleteAll();

    static QString deleteAllMessage(bool everywhere);

private:
    void showState();

    HistoryViewModel& m_history;
    DialogPresenting& m_dialogs;
    QHBoxLayout* m_row = nullptr;
    QAbstractButton* m_listMode = nullptr;
    QAbstractButton* m_calendarMode = nullptr;
    QPushButton* m_deleteAll = nullptr;
    SettingsToolbarButton* m_settings = nullptr;
};

} // namespace stelvane
