#pragma once

#include <QListView>
#include <QUuid>

namespace stelvane {

class HistoryDayListModel;
class HistoryRowDelegate;
class HistoryViewModel;
class KitEnvironment;

// The history's days and sessions as painted rows over HistoryDayListModel. A click on a
// session row, or Return on the current one, asks for that session's detail.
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
    void activate(const QModelIndex& index);

    HistoryDayListModel* m_rows = nullptr;
    HistoryRowDelegate* m_delegate = nullptr;
};

} // namespace stelvane
