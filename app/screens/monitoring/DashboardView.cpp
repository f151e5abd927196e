/*
 * Builds the Today screen once, then refills its widgets in place. The constructor makes the
 * sections from top to bottom, ties a coalesced refresh to the model and the session, and ends
 * with a direct refresh(). From there data flows one way: refresh() reads the two sources, lets
 * the dashboard helpers turn them into texts and button states, and pushes the results into
 * widgets kept in members. Clicks go the other way, to the session, the model or the calibrate
 * callback. The kit, model and session are held by reference and must outlive the view.
 */
#include "app/screens/monitoring/DashboardView.h"

#include "app/engine/MacSessionManager.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/screens/monitoring/CoalescedRefresh.h"
#include "app/screens/monitoring/DashboardParts.h"
#include "app/screens/monitoring/DashboardTexts.h"
#include "app/screens/monitoring/DashboardToolbar.h"
#include "app/screens/monitoring/LiveSessionStrip.h"
#include "app/screens/monitoring/RecentSessionRow.h"
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/ScoreExplainer.h"
#include "app/ui_kit/ScoreRing.h"
#include "app/ui_kit/StatCard.h"
#include "shared/TypeRamp.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr int screenPadding = 24;
constexpr int sectionSpacing = 24;
constexpr int hardwareSpacing = 8;
constexpr int readinessSpacing = 20;
constexpr int greetingSpacing = 4;
constexpr int scoreCardPadding = 24;
constexpr int scoreSpacing = 24;
constexpr int scoreTextSpacing = 8;
// Comes on top of the column's own spacing, so the explainer button sits 8 + 4 = 12 below the text
// above it.
constexpr int explainerTopPadding = 4;
constexpr qreal scoreRingDiameter = 132;
constexpr qreal scoreRingLineWidth = 11;
constexpr int recentSpacing = 12;
constexpr int emptySpacing = 8;
constexpr int emptyPadding = 8;
constexpr qreal rowDividerOpacity = 0.4;

// The block comes back without a parent; the layout it is added to gives it one, and with it an
// owner.
KitTextBlock* text(const QString& text, QFont font, DynamicColor color, Qt::Alignment alignment = Qt::AlignLeft)
{
    return new KitTextBlock(text, std::move(font), color, alignment);
}

} // namespace

// The order of the body matters: m_live and m_goals are used in the section list and must exist
// before it, and refresh() dereferences the pointers that the make functions store.
DashboardView::DashboardView(const KitEnvironment& kit, Sources sources, AdaptiveGridColumn columns,
    std::function<void()> onCalibrate, QWidget* parent)
    : QScrollArea(parent)
    , m_kit(kit)
    , m_model(sources.model)
    , m_session(sources.session)
    , m_onCalibrate(std::move(onCalibrate))
{
    setObjectName(QStringLiteral("todayScroll"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content takes the viewport's width, which it has to fit since there is no horizontal
    // scroll bar.
    setWidgetResizable(true);

    m_live = new LiveSessionStrip(kit, m_model, m_session);
    // An empty slot holds the place of a card that may come later. While hidden, the layout skips
    // it along with its spacing; visible but empty, it would leave the score card and the tiles 24
    // + 24 = 48 apart.
    m_goals = new QWidget;
    m_goals->setObjectName(QStringLiteral("dailyGoalsSlot"));
    stackColumn(m_goals, 0);
    m_goals->hide();

    // A column whose height follows the width, so that the scroll area reaches exactly as far
    // as the sections at the width they are given.
    auto* content = new DayCardColumn(sectionSpacing,
        {makeHardwareSection(), makeReadinessCard(), m_live, makeScoreCard(), m_goals, makeTileGrid(columns),
            makeRecentSection()});
    content->setObjectName(QStringLiteral("todayContent"));
    // The cast is unchecked and relies on DayCardColumn using a QVBoxLayout.
    auto* sections = static_cast<QVBoxLayout*>(content->layout());
    sections->setContentsMargins(screenPadding, screenPadding, screenPadding, screenPadding);
    // Takes up the spare height when the viewport is taller than the sections, which keeps them
    // together at the top.
    sections->addStretch(1);
    setWidget(content);

    m_refresh = new CoalescedRefresh([this] { refresh(); }, this);
    followDashboard(*m_refresh, m_model, m_session);
    // Fills the widgets without waiting for a first change. The sections must have their parents
    // by now, since setVisible(true) on a widget without one opens it as a window.
    refresh();
}

DashboardView::~DashboardView() = default;

QString DashboardView::title()
{
    return QStringLiteral("Today");
}

// The toolbar gets its own copy of the callback but refers to the same kit, model and session, so
// these must outlive it even if this view goes first.
DashboardToolbar* DashboardView::makeToolbar() const
{
    return new DashboardToolbar(m_kit, m_model, m_session, m_onCalibrate);
}

// Replaces whatever card is in the slot. The earlier card is destroyed on the spot, so pointers to
// it are dead after the call. Null empties the slot and hides it again.
void DashboardView::setGoalsCard(QWidget* card)
{
    QLayout* slot = m_goals->layout();
    // Taking an item out of a layout frees neither the item nor its widget, so both are deleted
    // here. The item has left the layout before its widget dies, so the layout cannot delete it a
    // second time.
    while (QLayoutItem* item = slot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (card) {
        slot->addWidget(card);
    }
    m_goals->setVisible(card != nullptr);
}

// refresh() shows and hides the sentence alone; the button stays, so a check can be asked for
// while the hardware looks fine too.
QWidget* DashboardView::makeHardwareSection()
{
    m_checkAgain = new BorderedButton(m_kit, QStringLiteral("Check again"), QStringLiteral("arrow.clockwise"));
    m_checkAgain->setObjectName(QStringLiteral("checkAgain"));
    // Without a source phrase the tip reads "Re-check whether your headset is reporting head
    // motion".
    m_checkAgain->setToolTip(QStringLiteral("Re-check whether %1 is reporting head motion")
            .arg(m_session.motionOrigin().sourcePhrase().value_or(QStringLiteral("your headset"))));
    connect(m_checkAgain, &QPushButton::clicked, this, &DashboardView::checkAgain);
    m_hardwareText = text(QString(), TypeRamp::font(TextStyle::callout), Color::secondaryLabel);
    m_hardwareText->setMaximumWidth(textMaximumWidth);

    auto* section = new QWidget;
    QVBoxLayout* layout = stackColumn(section, hardwareSpacing);
    auto* row = new QHBoxLayout;
    row->addWidget(m_checkAgain);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(m_hardwareText);
    return section;
}

// Texts and button start out empty and are filled by refresh() while no session runs. In a view
// built during a session they stay empty until it ends, but the card is hidden for just as long.
QWidget* DashboardView::makeReadinessCard()
{
    m_greeting = text(QString(), TypeRamp::font(TextStyle::headline), Color::primaryLabel);
    m_hint = text(QString(), TypeRamp::font(TextStyle::subheadline), Color::secondaryLabel);
    auto* texts = new QWidget;
    texts->setMaximumWidth(textMaximumWidth);
    QVBoxLayout* textColumn = stackColumn(texts, greetingSpacing);
    textColumn->addWidget(m_greeting);
    textColumn->addWidget(m_hint);

    m_readinessButton = new PrimaryButton(m_kit, {});
    m_readinessButton->setObjectName(QStringLiteral("readinessButton"));
    m_readinessButton->setFillsWidth(true);
    // One width for all button contents keeps the texts beside it from shifting when the action
    // changes.
    m_readinessButton->setFixedWidth(readinessButtonWidth);
    connect(m_readinessButton, &QAbstractButton::clicked, this, &DashboardView::runReadinessAction);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(readinessSpacing);
    row->addWidget(texts, 1, Qt::AlignVCenter);
    row->addWidget(m_readinessButton, 0, Qt::AlignVCenter);
    m_readiness = new CardView(content);
    m_readiness->setObjectName(QStringLiteral("readinessCard"));
    return m_readiness;
}

// The ring and the subtitle are kept in members because refresh() updates them; the other texts
// here are fixed.
QWidget* DashboardView::makeScoreCard()
{
    m_scoreRing = new ScoreRing(m_kit, std::nullopt, QString(), scoreRingDiameter, scoreRingLineWidth);
    m_scoreSubtitle = text(QString(), TypeRamp::font(TextStyle::subheadline), Color::secondaryLabel);
    auto* texts = new QWidget;
    texts->setMaximumWidth(textMaximumWidth);
    QVBoxLayout* textColumn = stackColumn(texts, scoreTextSpacing);
    textColumn->addWidget(text(
        QStringLiteral("Posture score"), TypeRamp::font(TextStyle::title3, FontWeight::semibold), Color::primaryLabel));
    textColumn->addWidget(m_scoreSubtitle);
    textColumn->addWidget(
        text(QStringLiteral("The share of monitored time your head stayed near your calibrated neutral."),
            TypeRamp::font(TextStyle::callout), Color::secondaryLabel));
    textColumn->addSpacing(explainerTopPadding);
    textColumn->addWidget(new ScoreExplainerButton(m_kit), 0, Qt::AlignLeft);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scoreSpacing);
    row->addWidget(m_scoreRing, 0, Qt::AlignVCenter);
    row->addWidget(texts, 1, Qt::AlignVCenter);
    auto* card = new CardView(content, CardStyle{.padding = scoreCardPadding});
    card->setObjectName(QStringLiteral("scoreCard"));
    return card;
}

// The tiles are made once, in the order dashboardStatTiles() gives, and refresh() later matches
// them to new contents by index. That list must therefore hold at least m_tiles.size() entries in
// a stable order, as the indexing is unchecked.
QWidget* DashboardView::makeTileGrid(AdaptiveGridColumn columns)
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("todayTiles"));
    m_grid = new AdaptiveGridLayout(columns, section);
    const std::vector<StatCardContent> contents = dashboardStatTiles(m_model);
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i] = new StatCard(m_kit, contents[i]);
        m_grid->addWidget(m_tiles[i]);
    }
    return section;
}

// Builds both the empty card and the list up front; refreshRecent() decides which of the two is
// seen.
QWidget* DashboardView::makeRecentSection()
{
    auto* symbol = new LineLabel(m_kit, TypeRamp::font(TextStyle::title), Color::secondaryLabel);
    symbol->setSymbol(QStringLiteral("chart.line.uptrend.xyaxis"));
    auto* empty = new QWidget;
    QVBoxLayout* emptyColumn = stackColumn(empty, emptySpacing);
    emptyColumn->setContentsMargins(0, emptyPadding, 0, emptyPadding);
    emptyColumn->addWidget(symbol, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(text(
        QStringLiteral("No sessions yet"), TypeRamp::font(TextStyle::headline), Color::primaryLabel, Qt::AlignHCenter));
    emptyColumn->addWidget(text(QStringLiteral("Start monitoring and your posture sessions will appear here."),
        TypeRamp::font(TextStyle::footnote), Color::secondaryLabel, Qt::AlignHCenter));
    m_emptyRecent = new CardView(empty);
    m_emptyRecent->setObjectName(QStringLiteral("emptyRecentCard"));

    auto* list = new QWidget;
    QVBoxLayout* listColumn = stackColumn(list, 0);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // Divider i - 1 lies above row i, so five rows have four dividers and the first row has
        // none above it.
        if (i > 0) {
            m_dividers[i - 1] = new KitDivider(rowDividerOpacity);
            listColumn->addWidget(m_dividers[i - 1]);
        }
        m_rows[i] = new RecentSessionRow(m_kit, m_model);
        // Signal to signal: the row's activation is passed on as the view's own, and opening the
        // session is left to whoever listens.
        connect(m_rows[i], &RecentSessionRow::activated, this, &DashboardView::sessionActivated);
        listColumn->addWidget(m_rows[i]);
    }
    m_recentCard = new CardView(list);
    m_recentCard->setObjectName(QStringLiteral("recentCard"));

    auto* section = new QWidget;
    QVBoxLayout* layout = stackColumn(section, recentSpacing);
    layout->addWidget(
        text(QStringLiteral("Recent sessions"), TypeRamp::font(TextStyle::headline), Color::primaryLabel));
    layout->addWidget(m_emptyRecent);
    layout->addWidget(m_recentCard);
    return section;
}

// Safe to repeat at any time after construction, as it sets state rather than adding to it. The
// coalesced refresh and the constructor both end up here.
void DashboardView::refresh()
{
    // Read once, so that the two cards and the ring's label agree within one pass.
    const bool monitoring = m_session.isMonitoring();
    const std::optional<QString> hardware
        = dashboardHardwareText(m_session.connectionState(), m_session.motionOrigin(), m_session.motionAvailability());
    m_hardwareText->setText(hardware.value_or(QString()));
    m_hardwareText->setVisible(hardware.has_value());

    // Exactly one of these two cards is visible, and the hidden one is not updated. It catches up
    // in the first refresh after monitoring starts or stops.
    m_readiness->setVisible(!monitoring);
    m_live->setVisible(monitoring);
    if (monitoring) {
        m_live->refresh();
    } else {
        m_greeting->setText(dashboardGreeting(m_model.displayName()));
        m_hint->setText(dashboardReadinessHint(m_model.startBlockedReason()));
        const DashboardReadinessButton button
            = dashboardReadinessButton(m_model.isCalibrated(), m_model.canStartSession());
        // Remembered for the click, so that the button does what its current label says even if
        // the model has changed since and the next refresh is still pending.
        m_readinessCalibrates = button.action == DashboardAction::calibrate;
        m_readinessButton->setContent(button.content);
        m_readinessButton->setEnabled(button.enabled);
    }

    m_scoreRing->setScore(m_model.todayScore());
    m_scoreRing->setLabel(monitoring ? QStringLiteral("Session") : QStringLiteral("Today"));
    m_scoreSubtitle->setText(dashboardScoreSubtitle(m_model));

    const std::vector<StatCardContent> contents = dashboardStatTiles(m_model);
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->setContent(contents[i]);
    }
    refreshRecent();
}

// Fits the fixed rows to however many sessions there are, taking them from the front of the list.
// With 3 sessions, rows 0 to 2 and dividers 0 and 1 are visible and the rest hidden; with 8, shown
// is capped at 5; with none, the empty card takes the list's place.
void DashboardView::refreshRecent()
{
    const QList<PostureSession>& sessions = m_model.recentSessions();
    const auto shown = std::min<std::size_t>(static_cast<std::size_t>(sessions.size()), m_rows.size());
    m_emptyRecent->setVisible(shown == 0);
    m_recentCard->setVisible(shown > 0);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const bool present = i < shown;
        if (present) {
            // Hidden rows keep their last session, so visibility decides what counts, not the
            // row's content.
            m_rows[i]->setSession(sessions[static_cast<qsizetype>(i)]);
        }
        m_rows[i]->setVisible(present);
        // A divider follows the row below it, which leaves no line under the last visible row.
        if (i > 0) {
            m_dividers[i - 1]->setVisible(present);
        }
    }
}

// Runs from the outside in: the optional hook first, then the session's connection state, then the
// model, so that each step can see what the one before it changed.
void DashboardView::checkAgain()
{
    if (const std::function<void()>& hook = m_model.onRecheckHardware()) {
        hook();
    }
    m_session.updateConnectionState();
    m_model.refresh();
}

// Follows the action stored by the last refresh(). Without a callback, a click in the calibrate
// state does nothing, and it does not fall through to starting a session.
void DashboardView::runReadinessAction()
{
    if (m_readinessCalibrates) {
        if (m_onCalibrate) {
            m_onCalibrate();
        }
        return;
    }
    m_model.startSession();
}

// Qt can also send this when a minimised window is restored, so the connection state is looked at
// again then too.
void DashboardView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    m_session.updateConnectionState();
}

} // namespace stelvane
