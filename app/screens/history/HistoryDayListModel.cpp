#include "app/screens/history/HistoryDayListModel.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistoryRowTexts.h"
#include "app/screens/history/HistorySessionRowPainter.h"

namespace stelvane {

HistoryDayListModel::HistoryDayListModel(const HistoryViewModel& history, QObject* parent)
    : QAbstractListModel(parent)
    , m_history(history)
{
    rebuild();
    connect(&m_history, &HistoryViewModel::changed, this, [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    });
}

void HistoryDayListModel::rebuild()
{
    // Both lists run newest first, so each day takes the sessions that start at or after its
    // start and were not taken by a newer day.
    const QList<PostureSession>& sessions = m_history.sessions();
    const QList<DailyPostureSummary>& days = m_history.dailySummaries();
    m_rows.clear();
    m_rows.reserve(sessions.size() + days.size());
    qsizetype next = 0;
    for (qsizetype day = 0; day < days.size(); ++day) {
        m_rows.append({.header = true, .source = day});
        while (next < sessions.size() && sessions[next].startDate >= days[day].day) {
            m_rows.append({.header = false, .source = next++});
        }
    }
}

int HistoryDayListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

Qt::ItemFlags HistoryDayListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Headers are not rows one can open.
    return m_rows[index.row()].header ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant HistoryDayListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Row& row = m_rows[index.row()];
    switch (role) {
    case isHeaderRole:
        return row.header;
    case sourceIndexRole:
        return QVariant::fromValue(row.source);
    case sessionIdRole:
        return row.header ? QVariant() : QVariant(m_history.sessions()[row.source].id);
    case Qt::AccessibleTextRole:
    case Qt::DisplayRole: {
        if (row.header) {
            const DailyPostureSummary& summary = m_history.dailySummaries()[row.source];
            return m_history.dayTitle(summary.day) + QStringLiteral(", ") + historyDayLine(summary);
        }
        return m_history.sessionAccessibilityLabel(m_history.sessions()[row.source]);
    }
    case Qt::AccessibleDescriptionRole:
        return row.header ? QVariant() : QVariant(HistorySessionRowPainter::accessibilityHint());
    default:
        return {};
    }
}

} // namespace stelvane
