#pragma once

#include <QAbstractListModel>
#include <QUuid>

namespace stelvane {

class HistoryViewModel;

// The history as one flat list of rows, no widget per session: each day with sessions is a
// header row followed by its sessions, newest day and newest session first. A row refers to
// the history model's sessions and summaries by index; it is rebuilt when the model changes.
class HistoryDayListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        isHeaderRole = Qt::UserRole + 1,
        sessionIdRole,
        // The index into the history model's dailySummaries() (header) or sessions() (session).
        sourceIndexRole,
    };

    // `history` must outlive the list.
    explicit HistoryDayListModel(const HistoryViewModel& history, QObject* parent = nullptr);

    const HistoryViewModel& history() const { return m_history; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        bool header;
        qsizetype source;
    };

    void rebuild();

    const HistoryViewModel& m_history;
    QList<Row> m_rows;
};

} // namespace stelvane
