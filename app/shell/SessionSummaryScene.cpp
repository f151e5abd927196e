#include "app/shell/SessionSummaryScene.h"

#include "app/foundation/CalendarSource.h"
#include "app/foundation/Clock.h"
#include "app/screen_models/ProgressViewModel.h"
#include "app/shell/AppContainer.h"
#include "app/shell/ScreenSlot.h"
#include "app/storage/HistoryStore.h"
#include "app/ui_kit/CelebrationBanner.h"

#include <QHBoxLayout>
#include <QPushButton>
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
    const std::optional<QUuid> id = m_shown;
    if (id && m_actions.showSessionInHistory) {
        m_actions.showSessionInHistory(*id);
    }
    done();
}

void SessionSummaryScene::done()
{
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
    if (m_built && id == m_shown) {
        return;
    }
    m_built = true;
    m_shown = id;
    delete m_content;
    if (session) {
        auto* slot = new ScreenSlot(QStringLiteral("Session Summary"));
        slot->setScreen(m_actions.summaryScreen ? m_actions.summaryScreen(*session, *this) : interimSummary(*session));
        m_content = slot;
    } else {
        auto* empty = new ContentUnavailableView(m_container.kit(), emptyStateContent());
        empty->setObjectName(QStringLiteral("summaryEmptyState"));
        empty->setFixedSize(emptyStateSize);
        m_content = empty;
    }
    layout()->addWidget(m_content);
    updateGeometry();
    if (window() != this && window()->isVisible()) {
        window()->adjustSize();
    }
}

QWidget* SessionSummaryScene::interimSummary(const PostureSession& session)
{
    auto* summary = new QWidget;
    auto* column = new QVBoxLayout(summary);
    column->addWidget(new ScreenSlot(QStringLiteral("Session Summary")), 1);
    // What the session earned; the banner shows only when there is something to show.
    const QList<Celebration> earned = celebrations(session);
    if (!earned.isEmpty()) {
        auto* banner = new CelebrationBanner(m_container.kit());
        banner->setCelebrations(earned, m_container.clock().now(), m_container.calendars().current());
        column->addWidget(banner);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* history = new QPushButton(QStringLiteral("View in History"));
    history->setObjectName(QStringLiteral("viewInHistory"));
    auto* doneButton = new QPushButton(QStringLiteral("Done"));
    doneButton->setObjectName(QStringLiteral("done"));
    doneButton->setDefault(true);
    buttons->addWidget(history);
    buttons->addWidget(doneButton);
    column->addLayout(buttons);
    connect(history, &QPushButton::clicked, this, &SessionSummaryScene::viewInHistory);
    connect(doneButton, &QPushButton::clicked, this, &SessionSummaryScene::done);
    return summary;
}

} // namespace stelvane
