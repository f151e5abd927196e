#pragma once

#include <QListWidget>

namespace stelvane {

class Calendar;
class CalendarSource;
class HistoryViewModel;
class LocaleFormat;
struct PostureSession;

// The main window's interim history: one plain line per stored session, newest first, kept in
// step with the history model. The lines are updated in place, so the selection and the
// scroll position survive a reload.
class HistorySessionList final : public QListWidget {
    Q_OBJECT
public:
    // `history` and `calendars` must outlive the list.
    HistorySessionList(const HistoryViewModel& history, const CalendarSource& calendars, QWidget* parent = nullptr);

    // "Jun 10, 2024, 9:00 AM · 10m · 75%": the start in the calendar's zone, the monitored
    // time and the score.
    static QString lineText(const PostureSession& session, const Calendar& calendar, const LocaleFormat& locale);

private:
    void showSessions();

    const HistoryViewModel& m_history;
    const CalendarSource& m_calendars;
};

} // namespace stelvane
