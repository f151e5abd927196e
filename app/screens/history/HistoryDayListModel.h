#pragma once

#include "app/foundation/Date.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

namespace stelvane {

class HistoryViewModel;

// The history as one flat list of rows, no widget per session: each day with sessions is a
// header row followed by its sessions, newest day and newest session first. A row refers to
// the history model's sessions and summaries by index. When the history model changes, the
// rows follow it in place: rows that went are removed, new ones inserted and the rest kept
// (a header by its day, a session by its identifier) and announced as changed, so a view
// keeps its current row and its persistent indexes.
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

Q_SIGNALS:
    // Around a change that inserts or removes rows; a change of content alone emits neither.
    void aboutToMoveRows();
    void rowsMoved();

private:
    struct Row {
        // Who the row is across reloads: the day's start for a header, the session's identifier.
        QUuid session;
        Date day;
        // Into the history model's lists; -1 for a row about to be removed.
        qint32 source = -1;
        bool header = false;

        bool sameAs(const Row& other) const
        {
            return header == other.header && (header ? day == other.day : session == other.session);
        }
    };

    static QList<Row> rowsOf(const HistoryViewModel& history);
    // For each row of `next`, the row of `rows` it continues, or -1 for a new row. Kept rows
    // keep their order; a row that moved against the others counts as removed and new.
    static QList<qsizetype> matchRows(const QList<Row>& rows, const QList<Row>& next);
    void follow();
    // Turns the rows into `next` with one signal per run of removed or inserted rows.
    void moveTo(QList<Row> next, const QList<qsizetype>& previousRow);
    const Row& row(qsizetype at) const;

    const HistoryViewModel& m_history;
    // The rows as views know them. While moveTo runs, the rows already brought up to date are
    // followed by the old rows from m_leavingFrom on.
    QList<Row> m_rows;
    QList<Row> m_leaving;
    qsizetype m_leavingFrom = 0;
};

} // namespace stelvane
