#pragma once

#include <QStyledItemDelegate>

#include <memory>

namespace stelvane {

class HistoryViewModel;
class KitEnvironment;
class ScoreRing;

// Paints the rows of HistoryDayListModel: a day's header (its title and day line on one
// baseline) and a session row (score ring, start time over duration, nudges over added load),
// which fills faintly under the pointer. One ring, never shown, draws every row's ring.
class HistoryRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int sideInset = 12;
    static constexpr qreal ringDiameter = 38;
    static constexpr qreal ringLineWidth = 5;
    static constexpr qreal hoverOpacity = 0.06;

    // `kit` and `history` must outlive the delegate.
    HistoryRowDelegate(const KitEnvironment& kit, const HistoryViewModel& history, QObject* parent = nullptr);
    ~HistoryRowDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintHeader(QPainter& painter, const QStyleOptionViewItem& option, qsizetype day) const;
    void paintSession(QPainter& painter, const QStyleOptionViewItem& option, qsizetype session) const;

    const KitEnvironment& m_kit;
    const HistoryViewModel& m_history;
    std::unique_ptr<ScoreRing> m_ring;
};

} // namespace stelvane
