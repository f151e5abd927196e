#pragma once

#include <QWidget>

class QLabel;

namespace stelvane {

class FilePanel;
class HistorySessionList;
class HistoryTransferBar;
class HistoryViewModel;

// What the main window shows of the history until its History screen exists: the transfers
// (when given a file panel), the calendar's month title and summary line over the list of
// sessions, kept in step with the model.
class HistoryPlaceholder final : public QWidget {
    Q_OBJECT
public:
    // `history` and `files` must outlive the placeholder.
    explicit HistoryPlaceholder(HistoryViewModel& history, FilePanel* files = nullptr, QWidget* parent = nullptr);

    QString monthTitle() const;
    QString monthSummary() const;
    HistorySessionList& sessionList() const { return *m_sessions; }
    // None without a file panel.
    HistoryTransferBar* transferBar() const { return m_transfers; }

private:
    void showMonth();

    const HistoryViewModel& m_history;
    QLabel* m_title = nullptr;
    QLabel* m_summary = nullptr;
    HistorySessionList* m_sessions = nullptr;
    HistoryTransferBar* m_transfers = nullptr;
};

} // namespace stelvane
