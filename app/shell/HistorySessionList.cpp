/*
 * Mirrors the history model's sessions and selection in a list widget, in both directions. A
 * change in the model rewrites the lines and then their selection, while a selection made by the
 * user goes back to the model as a set of ids. The m_showing flag separates the two paths, so an
 * update coming from the model is not sent back to it.
 */
#include "app/shell/HistorySessionList.h"

#include "app/screen_models/HistoryViewModel.h"

#include <QScopedValueRollback>

namespace stelvane {

namespace {

constexpr int idRole = Qt::UserRole;

} // namespace

HistorySessionList::HistorySessionList(HistoryViewModel& history, QWidget* parent)
    : QListWidget(parent)
    , m_history(history)
{
    setObjectName(QStringLiteral("historySessionList"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    showSessions();
    connect(&m_history, &HistoryViewModel::changed, this, &HistorySessionList::showSessions);
    connect(this, &QListWidget::itemSelectionChanged, this, &HistorySessionList::takeSelection);
    connect(this, &QListWidget::itemActivated, this,
        [this](QListWidgetItem* line) { Q_EMIT sessionActivated(line->data(idRole).toUuid()); });
}

QString HistorySessionList::lineText(const PostureSession& session, const HistoryViewModel& history)
{
    return history.sessionTitle(session) + QStringLiteral(" \u00B7 ") + HistoryViewModel::sessionSummaryText(session);
}

void HistorySessionList::showSessions()
{
    // Removing or selecting lines emits itemSelectionChanged; with the flag set, takeSelection
    // ignores it instead of storing a half-updated selection. The flag is restored on return.
    const QScopedValueRollback showing(m_showing, true);
    const QList<PostureSession>& sessions = m_history.sessions();
    while (count() > sessions.size()) {
        // takeItem hands over ownership, so the line has to be deleted here.
        delete takeItem(count() - 1);
    }
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        const QString text = lineText(sessions[i], m_history);
        QListWidgetItem* line = i < count() ? item(static_cast<int>(i)) : nullptr;
        if (!line) {
            line = new QListWidgetItem(this);
        }
        if (line->text() != text) {
            line->setText(text);
        }
        // A reused line may now stand for another session, so its id is renewed before
        // showSelection matches by id.
        line->setData(idRole, sessions[i].id);
    }
    showSelection();
}

void HistorySessionList::showSelection()
{
    const QSet<QUuid>& selected = m_history.selection();
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* line = item(i);
        const bool chosen = selected.contains(line->data(idRole).toUuid());
        if (line->isSelected() != chosen) {
            line->setSelected(chosen);
        }
    }
}

void HistorySessionList::takeSelection()
{
    if (m_showing) {
        return;
    }
    QSet<QUuid> ids;
    for (const QListWidgetItem* line : selectedItems()) {
        ids.insert(line->data(idRole).toUuid());
    }
    m_history.setSelection(ids);
}

} // namespace stelvane
