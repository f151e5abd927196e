/*
 * Shows one of two widgets, a session's summary or an empty state, and swaps them when the
 * container's last finished session changes. Both signals lead to refresh(), which compares
 * session ids and rebuilds only when the id differs. The summary's buttons come back through
 * callbacks into viewInHistory() and done(), which act on the id on screen and on the enclosing
 * window.
 */
#include "app/shell/SessionSummaryScene.h"

#include "app/screen_models/ProgressViewModel.h"
#include "app/screens/monitoring/SessionSummaryView.h"
#include "app/shell/AppContainer.h"
#include "app/storage/HistoryStore.h"

#include <QVBoxLayout>

namespace stelvane {

ContentUnavailableContent SessionSummaryScene::emptyStateContent()
{
    return {
        .symbol = QStringLiteral("clock.badge.questionmark"),
        .title = QStringLiteral("No recent session"),
        .description = QStringLiteral("Finish a monitoring session to see its summary here."),
    };
}

SessionSummaryScene::SessionSummaryScene(const AppContainer& container, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_actions(std::move(actions))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&container, &AppContainer::lastFinishedSessionIDChanged, this, &SessionSummaryScene::refresh);
    // A deleted session turns the summary into the empty state.
    connect(&container.historyStore(), &HistoryStore::revisionChanged, this, &SessionSummaryScene::refresh);
    refresh();
}

void SessionSummaryScene::viewInHistory()
{
    // Works on a copy, so the id handed to the action stays the same even if the action leads to a
    // refresh() that changes m_shown.
    const std::optional<QUuid> id = m_shown;
    if (id && m_actions.showSessionInHistory) {
        m_actions.showSessionInHistory(*id);
    }
    done();
}

void SessionSummaryScene::done()
{
    // Without a parent the scene is its own window, and this closes the scene itself.
    window()->close();
}

QList<Celebration> SessionSummaryScene::celebrations(const PostureSession& session) const
{
    return m_container.progress().celebrations(session);
}

void SessionSummaryScene::refresh()
{
    const std::optional<PostureSession> session = m_container.lastFinishedSession();
    const std::optional<QUuid> id = session ? std::optional(session->id) : std::nullopt;
    // The flag matters on the first call: with no finished session both ids are empty and compare
    // equal, so without it the empty state would never be built. Later calls with the same id
    // return here, which spares the summary a rebuild at each history revision.
    if (m_built && id == m_shown) {
        return;
    }
    m_built = true;
    m_shown = id;
    delete m_content;
    if (session) {
        m_content = makeSummary(*session);
    } else {
        auto* empty = new ContentUnavailableView(m_container.kit(), emptyStateContent());
        empty->setObjectName(QStringLiteral("summaryEmptyState"));
        empty->setFixedSize(emptyStateSize);
        m_content = empty;
    }
    layout()->addWidget(m_content);
    updateGeometry();
    // Only a separate window already on screen is resized to the new content. A scene that is its
    // own window, or one still hidden, is left alone.
    if (window() != this && window()->isVisible()) {
        window()->adjustSize();
    }
}

// The celebrations callback captures the session by value, because the reference points into a
// local of refresh() that is gone once that call returns.
QWidget* SessionSummaryScene::makeSummary(const PostureSession& session)
{
    const HistoryStore& history = m_container.historyStore();
    // The summary lives inside the scene, so the scene outlives every call.
    return new SessionSummaryView(m_container.kit(), m_container.scheduler(), SessionSummaryStats(session, &history),
        history.calendar(),
        {
            .loadCelebrations = [this, session] { return celebrations(session); },
            .viewInHistory = [this] { viewInHistory(); },
            .done = [this] { done(); },
        });
}

} // namespace stelvane
