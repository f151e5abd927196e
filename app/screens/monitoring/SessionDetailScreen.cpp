/*
 * Keeps one session's page in step with the history model. Each change signal runs refresh(),
 * which looks the identifier up and picks the scrolled detail or the placeholder. The detail is
 * rebuilt only when the listed record or the calendar differs from what it was built from, so
 * unrelated changes leave it alone. The heading follows on the same pass and is announced only
 * when a text differs.
 */
#include "app/screens/monitoring/SessionDetailScreen.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/screen_models/SessionSummaryStats.h"
#include "app/screens/monitoring/SessionCards.h"
#include "app/storage/HistoryStore.h"
#include "app/ui_kit/ContentUnavailableView.h"

#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace stelvane {

namespace {

ContentUnavailableContent missingContent()
{
    return {
        .symbol = QStringLiteral("clock.badge.questionmark"),
        .title = QStringLiteral("Session no longer available"),
        .description = QStringLiteral("This session was deleted. Go back to see the sessions you still have."),
    };
}

// Centred with 10 between the parts and 32 of padding; the line wraps within 360.
ContentUnavailableStyle missingStyle()
{
    return {
        .symbolSize = 48,
        .margin = 32,
        .symbolGap = 10,
        .titleGap = 10,
        .titleStyle = TextStyle::title3,
        .titleWeight = FontWeight::semibold,
        .descriptionStyle = TextStyle::callout,
        .maximumTextWidth = 360,
    };
}

} // namespace

QString SessionDetailScreen::missingTitle()
{
    return QStringLiteral("Session");
}

SessionDetailScreen::SessionDetailScreen(
    const QUuid& sessionID, HistoryViewModel& model, const KitEnvironment& kit, QWidget* parent)
    : QWidget(parent)
    , m_sessionID(sessionID)
    , m_model(model)
    , m_kit(kit)
{
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("sessionDetailScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width constant; the detail's height follows
    // its width, so a bar coming and going would lay it out again.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setWidgetResizable(true);
    m_placeholder = new ContentUnavailableView(kit, missingContent(), missingStyle());
    m_placeholder->setObjectName(QStringLiteral("sessionUnavailable"));

    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_scroll);
    m_pages->addWidget(m_placeholder);

    connect(&m_model, &HistoryViewModel::changed, this, &SessionDetailScreen::refresh);
    // The signal reports later changes only, so the first state is fetched here. Nobody can be
    // connected to headingChanged yet; the creator reads title() and subtitle() instead.
    refresh();
}

void SessionDetailScreen::refresh()
{
    const QList<PostureSession>& sessions = m_model.sessions();
    const auto listed = std::ranges::find(sessions, m_sessionID, &PostureSession::id);
    if (listed == sessions.end()) {
        if (m_detail) {
            // takeWidget() gives up ownership, so the page has to be deleted here. The detail is a
            // child of that page and goes with it, which is why the pointer is cleared next.
            delete m_scroll->takeWidget();
            m_detail = nullptr;
        }
        m_shown.reset();
        m_pages->setCurrentWidget(m_placeholder);
        setHeading(missingTitle(), QString());
        return;
    }
    const HistoryStore& history = m_model.historyStore();
    const bool current = m_detail && m_shown && sameValue(*m_shown, *listed) && m_shownCalendar == history.calendar();
    if (!current) {
        // The list leaves the series out; the detail reads the record again with it, once per
        // shown version of the session. A read that fails shows the listed record.
        const PostureSession full = history.session(m_sessionID).value_or(*listed);
        // The listed record is kept, not the full one, so the next refresh compares like with
        // like.
        m_shown = *listed;
        m_shownCalendar = history.calendar();
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(padding, padding, padding, padding);
        m_detail = new SessionDetailView(m_kit, SessionSummaryStats(full, &history), history.calendar());
        column->addWidget(m_detail);
        column->addStretch(1);
        // On the first build there is no old page, and deleting null does nothing.
        delete m_scroll->takeWidget();
        m_scroll->setWidget(page);
    }
    m_pages->setCurrentWidget(m_scroll);
    setHeading(m_model.sessionTitle(*listed), HistoryViewModel::sessionSummaryText(*listed));
}

void SessionDetailScreen::setHeading(const QString& title, const QString& subtitle)
{
    if (title == m_title && subtitle == m_subtitle) {
        return;
    }
    // Both texts are stored before the signal, so a receiver never reads a new title beside an old
    // subtitle.
    m_title = title;
    m_subtitle = subtitle;
    Q_EMIT headingChanged();
}

} // namespace stelvane
