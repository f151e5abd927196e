/*
 * Holds the empty state, the day list and the calendar as pages of one stack and picks the page
 * from the view model. Showing the widget reloads the model, and its changed signal leads to
 * showState(), which switches the page. Activations from the list and the calendar leave through
 * the same sessionActivated signal.
 */
#include "app/screens/history/HistoryView.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistoryCalendarView.h"
#include "app/screens/history/HistoryDayList.h"
#include "app/screens/history/HistoryEmptyState.h"
#include "app/screens/history/HistoryToolbar.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace stelvane {

HistoryView::HistoryView(
    const KitEnvironment& kit, HistoryViewModel& history, const HeadMotionOrigin& motionOrigin, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_history(history)
    , m_content(new QStackedWidget(this))
    , m_empty(new HistoryEmptyState(kit, motionOrigin, m_content))
    , m_list(new HistoryDayList(kit, history, m_content))
    , m_calendar(new HistoryCalendarView(kit, history, m_content))
{
    setObjectName(QStringLiteral("historyView"));
    m_content->addWidget(m_empty);
    m_content->addWidget(m_list);
    m_content->addWidget(m_calendar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    connect(m_list, &HistoryDayList::sessionActivated, this, &HistoryView::sessionActivated);
    connect(m_calendar, &HistoryCalendarView::sessionActivated, this, &HistoryView::sessionActivated);
    connect(&m_history, &HistoryViewModel::changed, this, &HistoryView::showState);
    showState();
}

// The toolbar is created without a parent, so the caller has to take ownership of it. It works on
// the same model as this view, which is how its mode buttons switch the page here.
HistoryToolbar* HistoryView::makeToolbar(DialogPresenting& dialogs, FilePanel& files) const
{
    return new HistoryToolbar(m_kit, m_history, dialogs, files);
}

bool HistoryView::showsEmptyState() const
{
    return m_content->currentWidget() == m_empty;
}

bool HistoryView::showsCalendar() const
{
    return m_content->currentWidget() == m_calendar;
}

void HistoryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_history.reload();
}

// Emptiness is tested before the mode, so an empty history in calendar mode shows the empty state.
// The mode itself is left alone, and the calendar comes back once there are sessions.
void HistoryView::showState()
{
    QWidget* shown = m_list;
    if (m_history.sessions().isEmpty()) {
        shown = m_empty;
    } else if (m_history.viewMode() == HistoryViewMode::calendar) {
        shown = m_calendar;
    }
    m_content->setCurrentWidget(shown);
}

} // namespace stelvane
