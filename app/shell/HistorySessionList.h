#pragma once

#include <QListWidget>
#include <QUuid>

namespace stelvane {

class Calendar;
class CalendarSource;
class HistoryViewModel;
class LocaleFormat;
struct PostureSession;

// The main window's interim history: one plain line per stored session, newest first, kept in
// step with the history model, whose selection it shows and sets. The lines are updated in
// place, so the selection and the scroll position survive a reload. A double-click or Return
// on a line asks for that session's detail.
class HistorySessionList final : public QListWidget {
    Q_OBJECT
public:
    // `history` and `calendars` must outlive the list.
    HistorySessionList(HistoryViewModel& history, const CalendarSource& calendars, QWidget* parent = nullptr);

    // "Jun 10, 2024, 9:00 AM · 10m · 75%": the start in the calendar's zone, the monitored
    // time and the score.
    static QString lineText(const PostureSession& session, const Calendar& calendar, const LocaleFormat& locale);

Q_SIGNALS:
    void sessionActivated(const QUuid& id);

private:
    void showSessions();
    void showSelection();
    void takeSelection();

    HistoryViewModel& m_history;
    const CalendarSource& m_calendars;
    bool m_showing = false;
};

} // namespace stelvane
