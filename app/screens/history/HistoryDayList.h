#pragma once

#include <QList>
#include <QListView>
#include <QPersistentModelIndex>
#include <QUuid>

namespace stelvane {

class HistoryDayListModel;
class HistoryRowDelegate;
class HistoryViewModel;
class KitEnvironment;

// The history's days and sessions as painted rows over HistoryDayListModel. A click on a
// session row, or Return on the current one, asks for that session's detail. When rows come
// and go, the first row on screen that stays keeps its place, and the current row stays
// current.
class HistoryDayList final : public QListView {
    Q_OBJECT
public:
    // `kit` and `history` must outlive the list.
    HistoryDayList(const KitEnvironment& kit, const HistoryViewModel& history, QWidget* parent = nullptr);

    HistoryDayListModel& rows() const { return *m_rows; }

Q_SIGNALS:
    void sessionActivated(const QUuid& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A row on screen and the top of its rectangle in the viewport.
    struct Place {
        QPersistentModelIndex row;
        int top = 0;
    };

    void activate(const QModelIndex& index);
    void holdPlace();
    void restorePlace();

    HistoryDayListModel* m_rows = nullptr;
    HistoryRowDelegate* m_delegate = nullptr;
    // The rows on screen, top first, while the model moves rows.
    QList<Place> m_place;
};

} // namespace stelvane
