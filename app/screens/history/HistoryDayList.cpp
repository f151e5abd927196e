#include "app/screens/history/HistoryDayList.h"

#include "app/screens/history/HistoryDayListModel.h"
#include "app/screens/history/HistoryRowDelegate.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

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
    // Rows differ in height only by kind, which the delegate answers without measuring, so one
    // pass lays out every row. A batched layout would clamp the scroll position to the first
    // batch after every change of rows, and could not tell where a far row now stands.
    setLayoutMode(QListView::SinglePass);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    connect(this, &QListView::clicked, this, &HistoryDayList::activate);
    connect(m_rows, &HistoryDayListModel::aboutToMoveRows, this, &HistoryDayList::holdPlace);
    connect(m_rows, &HistoryDayListModel::rowsMoved, this, &HistoryDayList::restorePlace);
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

void HistoryDayList::holdPlace()
{
    // Every row on screen: the first may be the one that goes.
    m_place.clear();
    const int height = viewport()->height();
    for (QModelIndex row = indexAt(QPoint(0, 0)); row.isValid(); row = row.siblingAtRow(row.row() + 1)) {
        const int top = visualRect(row).top();
        if (top >= height) {
            break;
        }
        m_place.append({.row = QPersistentModelIndex(row), .top = top});
    }
}

void HistoryDayList::restorePlace()
{
    const auto kept = std::ranges::find_if(m_place, [](const Place& place) { return place.row.isValid(); });
    if (kept != m_place.end()) {
        // The row's rectangle lays the new rows out first.
        const int moved = visualRect(kept->row).top() - kept->top;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + moved);
    }
    m_place.clear();
}

void HistoryDayList::activate(const QModelIndex& index)
{
    const QVariant id = index.data(HistoryDayListModel::sessionIdRole);
    if (id.isValid()) {
        Q_EMIT sessionActivated(id.toUuid());
    }
}

} // namespace stelvane
