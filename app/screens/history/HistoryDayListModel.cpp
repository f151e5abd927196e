/*
 * Flattens the history's days and sessions into one list of rows and keeps it in step with the
 * history model. When that model reports a change, follow builds the wanted rows anew with rowsOf;
 * if their identities differ, matchRows pairs old rows with new ones and moveTo walks from one
 * list to the other in announced steps. Between those steps the list is m_rows plus the tail of
 * m_leaving, so rowCount and row read the pair together. Texts are not stored: data looks them up
 * in the history by the row's source index.
 */
#include "app/screens/history/HistoryDayListModel.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistoryRowTexts.h"
#include "app/screens/history/HistorySessionRowPainter.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace stelvane {

HistoryDayListModel::HistoryDayListModel(const HistoryViewModel& history, QObject* parent)
    : QAbstractListModel(parent)
    , m_history(history)
    , m_rows(rowsOf(history))
{
    connect(&m_history, &HistoryViewModel::changed, this, &HistoryDayListModel::follow);
}

// With days Tuesday, Monday and sessions Tuesday 20:00, Tuesday 09:00, Monday 18:00 the rows are
// day 0, sessions 0 and 1, day 1, session 2. A session that starts before the oldest listed day
// gets no row.
QList<HistoryDayListModel::Row> HistoryDayListModel::rowsOf(const HistoryViewModel& history)
{
    // Both lists run newest first, so each day takes the sessions that start at or after its
    // start and were not taken by a newer day.
    const QList<PostureSession>& sessions = history.sessions();
    const QList<DailyPostureSummary>& days = history.dailySummaries();
    QList<Row> rows;
    rows.reserve(sessions.size() + days.size());
    qsizetype next = 0;
    for (qsizetype day = 0; day < days.size(); ++day) {
        rows.append({.session = {}, .day = days[day].day, .source = static_cast<qint32>(day), .header = true});
        while (next < sessions.size() && sessions[next].startDate >= days[day].day) {
            rows.append(
                {.session = sessions[next].id, .day = {}, .source = static_cast<qint32>(next), .header = false});
            ++next;
        }
    }
    return rows;
}

// Old rows A B C and new rows A C B give 0, 2, -1: once C has taken old row 2, B's old row 1 lies
// behind it, so B counts as new.
QList<qsizetype> HistoryDayListModel::matchRows(const QList<Row>& rows, const QList<Row>& next)
{
    QHash<QUuid, qsizetype> sessions;
    QHash<double, qsizetype> days;
    sessions.reserve(rows.size());
    // From the end, so that of two equal rows the first is the one found.
    for (qsizetype at = rows.size() - 1; at >= 0; --at) {
        const Row& row = rows[at];
        if (row.header) {
            days.insert(row.day.secondsSinceReference, at);
        } else {
            sessions.insert(row.session, at);
        }
    }
    QList<qsizetype> previous(next.size(), -1);
    qsizetype lastKept = -1;
    for (qsizetype at = 0; at < next.size(); ++at) {
        const Row& row = next[at];
        const qsizetype was
            = row.header ? days.value(row.day.secondsSinceReference, -1) : sessions.value(row.session, -1);
        // lastKept starts at -1, so this one test turns away unknown rows, rows out of order and
        // an old row that was already taken.
        if (was > lastKept) {
            previous[at] = was;
            lastKept = was;
        }
    }
    return previous;
}

void HistoryDayListModel::follow()
{
    QList<Row> next = rowsOf(m_history);
    // Only identity is compared, so a session whose figures changed lands here and reaches views
    // through dataChanged below.
    if (std::ranges::equal(m_rows, next, [](const Row& row, const Row& other) { return row.sameAs(other); })) {
        m_rows = std::move(next);
    } else {
        // Sent before m_rows is touched, so a listener still finds the old row count and order.
        Q_EMIT aboutToMoveRows();
        const QList<qsizetype> previous = matchRows(m_rows, next);
        moveTo(std::move(next), previous);
        Q_EMIT rowsMoved();
    }
    // Kept rows may read differently now: a day's line, "Today" that became "Yesterday".
    if (!m_rows.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }
}

// From H a b to H c b, previous is 0, -1, 2: H is kept, a is removed at row 1, c is inserted at
// row 1, then b is kept.
void HistoryDayListModel::moveTo(QList<Row> next, const QList<qsizetype>& previous)
{
    // The old rows, each pointing into the history model's new lists, or nowhere when it goes.
    m_leaving = std::exchange(m_rows, {});
    m_leavingFrom = 0;
    for (Row& row : m_leaving) {
        row.source = -1;
    }
    for (qsizetype at = 0; at < next.size(); ++at) {
        // The history already holds its new lists, so kept rows need their new index before the
        // first signal. With one session added in front, the row that pointed to session 0 now
        // points to 1.
        if (previous[at] >= 0) {
            m_leaving[previous[at]].source = next[at].source;
        }
    }
    m_rows.reserve(next.size());
    qsizetype taken = 0;
    while (taken < next.size() || m_leavingFrom < m_leaving.size()) {
        qsizetype gone = m_leavingFrom;
        while (gone < m_leaving.size() && m_leaving[gone].source < 0) {
            ++gone;
        }
        if (gone > m_leavingFrom) {
            // Finished rows come first, so a run starts right after them: with 3 finished and 2
            // going, rows 3 to 4 are removed.
            const auto first = static_cast<int>(m_rows.size());
            beginRemoveRows({}, first, first + static_cast<int>(gone - m_leavingFrom) - 1);
            m_leavingFrom = gone;
            endRemoveRows();
        }
        qsizetype added = taken;
        while (added < next.size() && previous[added] < 0) {
            ++added;
        }
        if (added > taken) {
            const auto first = static_cast<int>(m_rows.size());
            beginInsertRows({}, first, first + static_cast<int>(added - taken) - 1);
            m_rows.append(next.sliced(taken, added - taken));
            taken = added;
            endInsertRows();
        }
        // Kept rows keep their order, so both lists now start with the same row.
        if (taken < next.size()) {
            // No signal is needed: m_rows grows by one as the old tail shrinks by one, so the row
            // keeps its number and the count stays the same.
            m_rows.append(next[taken++]);
            ++m_leavingFrom;
        }
    }
    m_leaving = {};
    m_leavingFrom = 0;
}

const HistoryDayListModel::Row& HistoryDayListModel::row(qsizetype at) const
{
    // With 3 finished rows and m_leavingFrom at 2, row 4 is m_leaving[3].
    return at < m_rows.size() ? m_rows[at] : m_leaving[m_leavingFrom + at - m_rows.size()];
}

int HistoryDayListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size() + m_leaving.size() - m_leavingFrom);
}

Qt::ItemFlags HistoryDayListModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return Qt::NoItemFlags;
    }
    // Headers are not rows one can open.
    return row(index.row()).header ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant HistoryDayListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const Row& shown = row(index.row());
    switch (role) {
    case isHeaderRole:
        return shown.header;
    case sessionIdRole:
        return shown.header ? QVariant() : QVariant(shown.session);
    default:
        break;
    }
    // A row on its way out points nowhere.
    const qsizetype listed = shown.header ? m_history.dailySummaries().size() : m_history.sessions().size();
    // The upper bound covers a read made after the history's lists shrank but before follow has
    // caught up.
    if (shown.source < 0 || shown.source >= listed) {
        return {};
    }
    switch (role) {
    case sourceIndexRole:
        // Widened to qsizetype because HistoryRowDelegate reads the value back as that type.
        return QVariant::fromValue(qsizetype{shown.source});
    case Qt::AccessibleTextRole:
    case Qt::DisplayRole: {
        if (shown.header) {
            const DailyPostureSummary& summary = m_history.dailySummaries()[shown.source];
            return m_history.dayTitle(summary.day) + QStringLiteral(", ") + historyDayLine(summary);
        }
        return m_history.sessionAccessibilityLabel(m_history.sessions()[shown.source]);
    }
    case Qt::AccessibleDescriptionRole:
        return shown.header ? QVariant() : QVariant(HistorySessionRowPainter::accessibilityHint());
    default:
        return {};
    }
}

} // namespace stelvane
