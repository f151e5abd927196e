#include "app/screens/history/HistoryDayList.h"

#include "app/screens/history/HistoryDayListModel.h"
#include "app/screens/history/HistoryRowDelegate.h"

#include <QKeyEvent>

namespace stelvane {

HistoryDayList::HistoryDayList(const KitEnvironment& kit, const HistoryViewModel& history, QWidget* parent)
    : QListView(parent)
    , m_rows(new HistoryDayListModel(history, this))
    , m_delegate(new HistoryRowDelegate(kit, history, this))
{
    setObjectName(QStringLiteral("historyDayList"));
    setModel(m_rows);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    // Rows differ in height only by kind; the list asks the delegate for every row it lays out,
    // which the batched layout keeps to the rows near the screen.
    setLayoutMode(QListView::Batched);
    setBatchSize(64);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    connect(this, &QListView::clicked, this, &HistoryDayList::activate);
}

void HistoryDayList::keyPressEvent(QKeyEvent* event)
{
    // Return opens the current row; a click opens the clicked one. The view's own activation
    // would also follow a double-click and open the session twice.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activate(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void HistoryDayList::activate(const QModelIndex& index)
{
    const QVariant id = index.data(HistoryDayListModel::sessionIdRole);
    if (id.isValid()) {
        Q_EMIT sessionActivated(id.toUuid());
    }
}

} // namespace stelvane
