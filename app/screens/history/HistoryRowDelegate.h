#pragma once

#include <QStyledItemDelegate>

#include <memory>

namespace stelvane {

class HistorySessionRowPainter;
class HistoryViewModel;
class KitEnvironment;

// Paints the rows of HistoryDayListModel: a day's header (its title and day line on one
// baseline) and a session row (HistorySessionRowPainter), which fills faintly under the
// pointer. The current row of a focused list is ringed in the accent colour.
class HistoryRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int sideInset = 12;
    static constexpr qreal focusRingWidth = 2;

    // `kit` and `history` must outlive the delegate.
    HistoryRowDelegate(const KitEnvironment& kit, const HistoryViewModel& history, QObject* parent = nullptr);
    ~HistoryRowDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintHeader(QPainter& painter, const QStyleOptionViewItem& option, qsizetype day) const;
    void paintSession(QPainter& painter, const QStyleOptionViewItem& option, qsizetype session) const;

    const HistoryViewModel& m_history;
    std::unique_ptr<HistorySessionRowPainter> m_sessionRow;
    // The type ramp is fixed, so each kind of row has one height; the list asks for it row by row.
    int m_headerHeight = 0;
    int m_sessionHeight = 0;
};

} // namespace stelvane
