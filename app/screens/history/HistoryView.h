#pragma once

#include "app/services/HeadMotionOrigin.h"

#include <QUuid>
#include <QWidget>

class QStackedWidget;

namespace stelvane {

class DialogPresenting;
class FilePanel;
class HistoryCalendarView;
class HistoryDayList;
class HistoryEmptyState;
class HistoryToolbar;
class HistoryViewModel;
class KitEnvironment;

// The History section: the sessions by day as a list or as a month calendar, by the model's
// mode, or the empty state while there are none, in either mode. Every appearance reloads the
// model.
class HistoryView final : public QWidget {
    Q_OBJECT
public:
    // `kit` and `history` must outlive the view; the empty state's first hint says how head
    // motion reaches the app from `motionOrigin`.
    HistoryView(const KitEnvironment& kit, HistoryViewModel& history, const HeadMotionOrigin& motionOrigin = {},
        QWidget* parent = nullptr);

    static QString title() { return QStringLiteral("History"); }

    // The toolbar items, for the window to hold apart from the screen. `dialogs` and `files` must
    // outlive them.
    HistoryToolbar* makeToolbar(DialogPresenting& dialogs, FilePanel& files) const;

    HistoryDayList& dayList() const { return *m_list; }
    HistoryCalendarView& calendar() const { return *m_calendar; }
    bool showsEmptyState() const;
    bool showsCalendar() const;

Q_SIGNALS:
    void sessionActivated(const QUuid& id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();

    const KitEnvironment& m_kit;
    HistoryViewModel& m_history;
    QStackedWidget* m_content = nullptr;
    HistoryEmptyState* m_empty = nullptr;
    HistoryDayList* m_list = nullptr;
    HistoryCalendarView* m_calendar = nullptr;
};

} // namespace stelvane
