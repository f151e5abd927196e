#pragma once

#include <QListWidget>
#include <QUuid>

namespace stelvane {

class HistoryViewModel;
struct PostureSession;

// The main window's interim history: one plain line per stored session, newest first, kept in
// step with the history model, whose selection it shows and sets. The lines are updated in
// place, so the selection and the scroll position survive a reload. A double-click or Return
// on a line asks for that session's detail.
class HistorySessionList final : public QListWidget {
    Q_OBJECT
public:
    // `history` must outlive the list.
    explicit HistorySessionList(HistoryViewModel& history, QWidget* parent = nullptr);

    // "Today, 9:00 AM · 10m · 75% good posture": the history's session title and summary.
    static QString lineText(const PostureSession& session, const HistoryViewModel& history);

Q_SIGNALS:
    void sessionActivated(const QUuid& id);

private:
    void showSessions();
    void showSelection();
    void takeSelection();

    HistoryViewModel& m_history;
    bool m_showing = false;
};

} // namespace stelvane
