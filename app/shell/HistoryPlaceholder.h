#pragma once

#include <QWidget>

class QLabel;

namespace stelvane {

class HistorySessionList;
class HistoryViewModel;

// What the main window shows of the history until its History screen exists: the calendar's
// month title and summary line over the list of sessions, kept in step with the model.
class HistoryPlaceholder final : public QWidget {
    Q_OBJECT
public:
    // `history` must outlive the placeholder.
    explicit HistoryPlaceholder(HistoryViewModel& history, QWidget* parent = nullptr);

    QString monthTitle() const;
    QString monthSummary() const;
    HistorySessionList& sessionList() const { return *m_sessions; }

private:
    void showMonth();

    const HistoryViewModel& m_history;
    QLabel* m_title = nullptr;
    QLabel* m_summary = nullptr;
    HistorySessionList* m_sessions = nullptr;
};

} // namespace stelvane
