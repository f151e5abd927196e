/*
 * Builds the panel once and afterwards only changes its parts in place. Signals from the sources
 * lead to refresh(), which gathers input(), computes the content and passes it to apply() if it
 * differs from m_shown. Break actions take withPanelAnimation() instead, which applies the result
 * at once with fades. apply() ends in followHeight(), which fits the panel and the popup around it
 * to the content. Updates are suspended while the panel is hidden, so showEvent() has to catch up
 * before anything is seen.
 */
#include "app/screens/monitoring/MenuBarPanelView.h"

#include "app/engine/MacSessionManager.h"
#include "app/engine/SnoozeController.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "app/screen_models/ProgressViewModel.h"
#include "app/screens/monitoring/BreakAcknowledgement.h"
#include "app/screens/monitoring/CoalescedRefresh.h"
#include "app/screens/monitoring/DashboardParts.h"
#include "app/screens/monitoring/MenuBarBreakCard.h"
#include "app/screens/monitoring/PanelStatCell.h"
#include "app/storage/SettingsStore.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/ConnectionStatusPill.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitText.h"
#include "app/ui_kit/LevelLine.h"
#include "app/ui_kit/PanelFade.h"
#include "app/ui_kit/PostureGauge.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/ScoreRing.h"
#include "app/ui_kit/TextButton.h"
#include "app/update/UpdateBanner.h"
#include "shared/TypeRamp.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr int panelPadding = 16;
constexpr int rowSpacing = 14;
constexpr int cellSpacing = 12;
constexpr qreal buttonSymbolSize = 14;

// One duration of the snooze menu; the title is Latin-1 text, as buildSnoozeMenu() converts it
// with fromLatin1().
struct SnoozeChoice {
    SnoozeController::Duration duration;
    const char* title;
};

// The order here is the order in the menu.
constexpr std::array snoozeChoices{
    SnoozeChoice{SnoozeController::Duration::fifteenMinutes, "15 minutes"},
    SnoozeChoice{SnoozeController::Duration::oneHour, "1 hour"},
    SnoozeChoice{SnoozeController::Duration::untilTomorrow, "Until tomorrow"},
};

} // namespace

// Builds the widgets, connects the sources, fills everything once and then goes quiet until the
// first show. m_sources and m_actions are set before the body because the make functions read
// them.
MenuBarPanelView::MenuBarPanelView(const KitEnvironment& kit, Sources sources, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_sources(sources)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("menuBarPanel"));
    setFixedWidth(panelWidth);
    // An action reacts to its shortcut through the widgets it was added to, so this makes the
    // shortcuts work from the panel as well.
    addActions(m_actions.shortcuts);

    // Parts are created without a parent; adding them to m_layout below makes the panel their
    // owner.
    m_warning = new QWidget;
    auto* warningLayout = stackRow(m_warning, 6);
    auto* triangle = new LineLabel(kit, TypeRamp::font(TextStyle::caption), Color::cautionOrange);
    triangle->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
    m_warningText = new KitTextBlock(QString(), TypeRamp::font(TextStyle::caption), Color::cautionOrange);
    warningLayout->addWidget(triangle, 0, Qt::AlignTop);
    warningLayout->addWidget(m_warningText, 1);
    m_warning->hide();

    m_gauge = new PostureGauge(kit, PostureGaugeInput{});

    m_breakCard = new MenuBarBreakCard(kit, m_sources.scheduler);
    m_breakCard->hide();
    // From here on the fade decides whether the card shows, so apply() goes through setShown() and
    // does not touch the card's visibility itself. The footnote below works in the same way.
    m_breakCardFade = new PanelFade(*m_breakCard, kit.reduceMotion());
    connect(m_breakCard, &MenuBarBreakCard::actionTriggered, this, &MenuBarPanelView::runBreakAction);

    m_footnote = new KitTextBlock(QString(), TypeRamp::font(TextStyle::caption2), Color::secondaryLabel);
    m_footnote->hide();
    m_footnoteFade = new PanelFade(*m_footnote, kit.reduceMotion());

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    m_layout->setSpacing(rowSpacing);
    m_layout->addWidget(m_warning);
    // The update source is optional. Without it m_updateBanner stays null, which refresh() checks.
    if (m_sources.updates) {
        // It shows itself, and takes no room, as the checker has it.
        m_updateBanner = new UpdateBanner(kit, *m_sources.updates);
        m_layout->addWidget(m_updateBanner);
        connect(m_updateBanner, &UpdateBanner::contentChanged, this, [this] {
            // Before the first apply() the texts are still empty, so a height measured then would
            // be wrong; that apply() measures anyway.
            if (m_filled) {
                followHeight();
            }
        });
    }
    m_layout->addWidget(makeHeader());
    m_layout->addWidget(m_gauge);
    m_layout->addWidget(makeFigures());
    m_layout->addWidget(m_breakCard);
    m_layout->addWidget(m_footnote);
    m_layout->addWidget(new KitDivider(1));
    m_layout->addWidget(makeActions());

    // The sources' signals are routed through this one object, so a single suspend switch stops
    // all of them while the panel is hidden. A value newly read in input() needs its change signal
    // followed here, or the panel shows it only after some other change.
    m_refresh = new CoalescedRefresh([this] { refresh(); }, this);
    m_refresh->follow(m_sources.model, &MenuBarViewModel::changed);
    m_refresh->follow(m_sources.session, &MacSessionManager::isMonitoringChanged,
        &MacSessionManager::connectionStateChanged, &MacSessionManager::postureStateChanged,
        &MacSessionManager::elapsedChanged, &MacSessionManager::warningCountChanged,
        &MacSessionManager::goodPostureRatioChanged, &MacSessionManager::currentPitchDeltaChanged,
        &MacSessionManager::currentNeckLoadKgChanged, &MacSessionManager::peakNeckLoadKgChanged,
        &MacSessionManager::breakDueChanged, &MacSessionManager::isOnBreakChanged,
        &MacSessionManager::breaksTakenChanged, &MacSessionManager::breakStartedAtChanged);
    m_refresh->follow(m_sources.snooze, &SnoozeController::snoozedUntilChanged);
    m_refresh->follow(m_sources.progress, &ProgressViewModel::changed);
    m_refresh->follow(m_sources.settings, &SettingsStore::settingsChanged);
    m_refresh->follow(m_sources.acknowledgement, &BreakAcknowledgement::changed);
    // The same signal is followed twice for different ends: above it updates the footnote's text,
    // here it starts or cancels the wait that clears it.
    connect(
        &m_sources.acknowledgement, &BreakAcknowledgement::changed, this, &MenuBarPanelView::armAcknowledgementWait);

    // Filled before suspending, so the panel already has its texts and its height when a popup
    // first measures it.
    refresh();
    // Nothing to follow until the panel shows.
    m_refresh->setSuspended(true);
}

MenuBarPanelView::~MenuBarPanelView() = default;

// Lays out title, message and level line on the left and the score ring on the right. The inner
// layouts start without a parent and are adopted by addLayout(). Only the level line gets its
// source here; the texts and the score arrive with apply().
QWidget* MenuBarPanelView::makeHeader()
{
    m_title = new LineLabel(m_kit, TypeRamp::font(TextStyle::headline), Color::primaryLabel);
    m_message = new KitTextBlock(QString(), TypeRamp::font(TextStyle::caption), Color::secondaryLabel);
    m_levelLine = new LevelLine(m_kit, m_sources.progress);
    QVBoxLayout* status = stackColumn(nullptr, 2);
    status->addWidget(m_title);
    status->addWidget(m_message);
    // 4 above the level line, besides the column's spacing.
    status->addSpacing(4);
    status->addWidget(m_levelLine);

    // The empty score and this context are placeholders until the first apply().
    m_ring = ScoreRing::compact(m_kit, std::nullopt, QStringLiteral("Today"));
    m_ringContext
        = new LineLabel(m_kit, TypeRamp::font(TextStyle::caption2, FontWeight::medium), Color::secondaryLabel);
    // The ring's own label already says it.
    Accessibility::setHidden(*m_ringContext);
    auto* ringColumn = stackColumn(nullptr, 4);
    ringColumn->addWidget(m_ring, 0, Qt::AlignHCenter);
    ringColumn->addWidget(m_ringContext, 0, Qt::AlignHCenter);

    auto* header = new QWidget;
    QHBoxLayout* layout = stackRow(header, 8);
    // The stretch factor gives the text column the width the ring leaves, so a long message wraps
    // instead of pushing the ring out.
    layout->addLayout(status, 1);
    layout->addLayout(ringColumn);
    layout->setAlignment(ringColumn, Qt::AlignTop);
    return header;
}

// Creates both sets of figures, the session rows and the idle row; apply() shows one and hides the
// other, so starting or stopping a session rebuilds nothing. Each set has its own pill, because a
// widget can sit in only one layout, and apply() keeps the two pills in the same state.
QWidget* MenuBarPanelView::makeFigures()
{
    // All cells must exist before the rows are laid out, since addCells looks them up through
    // cell().
    for (PanelStatCell*& cell : m_cells) {
        cell = new PanelStatCell(m_kit);
    }
    const auto addCells = [this](QHBoxLayout* layout, std::initializer_list<PanelCell> cells) {
        for (const PanelCell which : cells) {
            layout->addWidget(&cell(which), 0, Qt::AlignTop);
        }
        // The stretch takes the spare width, which keeps the cells at the leading edge and sends a
        // pill added afterwards to the trailing edge.
        layout->addStretch(1);
    };

    auto* first = new QWidget;
    QHBoxLayout* firstLayout = stackRow(first, cellSpacing);
    addCells(firstLayout, {PanelCell::session, PanelCell::score, PanelCell::nudges});
    m_sessionPill = new ConnectionStatusPill(m_kit);
    m_sessionPill->setIconOnly(true);
    firstLayout->addWidget(m_sessionPill, 0, Qt::AlignTop);

    auto* second = new QWidget;
    addCells(stackRow(second, cellSpacing), {PanelCell::load, PanelCell::peak, PanelCell::extra});
    second->setToolTip(plainToolTip(QStringLiteral(
        "An estimate for wellness, not a medical measurement. Check with a doctor about pain or health decisions.")));

    m_sessionRows = new QWidget;
    QVBoxLayout* sessionLayout = stackColumn(m_sessionRows, 10);
    sessionLayout->addWidget(first);
    sessionLayout->addWidget(second);

    m_idleRow = new QWidget;
    QHBoxLayout* idleLayout = stackRow(m_idleRow, cellSpacing);
    addCells(idleLayout, {PanelCell::streak, PanelCell::today});
    m_idlePill = new ConnectionStatusPill(m_kit);
    m_idlePill->setIconOnly(true);
    idleLayout->addWidget(m_idlePill, 0, Qt::AlignTop);

    auto* figures = new QWidget;
    QVBoxLayout* layout = stackColumn(figures, 0);
    layout->addWidget(m_sessionRows);
    layout->addWidget(m_idleRow);
    return figures;
}

// Builds the monitoring button, the Calibrate and snooze row, and the footer. The main button and
// the snooze button get their text and enabled state from apply(), while the others keep what they
// are given here.
QWidget* MenuBarPanelView::makeActions()
{
    m_monitoring = new PrimaryButton(m_kit, {});
    m_monitoring->setObjectName(QStringLiteral("panelMonitoringButton"));
    m_monitoring->setTint(Color::accentTeal);
    m_monitoring->setProminent(true);
    m_monitoring->setFillsWidth(true);
    connect(m_monitoring, &PrimaryButton::clicked, this, &MenuBarPanelView::toggleMonitoring);

    m_calibrate = new BorderedButton(m_kit, QStringLiteral("Calibrate\u2026"), QStringLiteral("scope"));
    m_calibrate->setToolTip(plainToolTip(QStringLiteral("Set your neutral head position.")));
    m_calibrate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button triggers the shared action rather than calling anything itself. A null action
    // leaves the button in place but unconnected.
    if (QAction* calibrate = m_actions.calibrate) {
        connect(m_calibrate, &QPushButton::clicked, calibrate, &QAction::trigger);
    }

    m_snooze = new QToolButton;
    m_snooze->setObjectName(QStringLiteral("panelSnoozeButton"));
    m_snooze->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click anywhere on the button opens the menu; there is no separate default action to run.
    m_snooze->setPopupMode(QToolButton::InstantPopup);
    m_snooze->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Matches the neighbour's height so that the row looks even, which is why m_calibrate has to
    // be created first.
    m_snooze->setMinimumHeight(m_calibrate->sizeHint().height());
    buildSnoozeMenu();

    QHBoxLayout* controls = stackRow(nullptr, 8);
    controls->addWidget(m_calibrate, 1);
    controls->addWidget(m_snooze, 1);

    // Gives the three footer buttons one text style and connects each to its action, if there is
    // one.
    const auto footerButton = [this](const QString& title, TextButtonStyle style, QAction* action) {
        auto* button = new TextButton(title, style);
        button->setTextStyle(TextStyle::callout);
        if (action) {
            connect(button, &TextButton::clicked, action, &QAction::trigger);
        }
        return button;
    };
    m_dashboard = footerButton(QStringLiteral("Dashboard"), TextButtonStyle::plain, m_actions.dashboard);
    m_settings = footerButton(QStringLiteral("Settings\u2026"), TextButtonStyle::plain, m_actions.settings);
    m_quit = footerButton(QStringLiteral("Quit"), TextButtonStyle::secondary, m_actions.quit);
    // The visible title is the bare word; the accessible name adds which app quits.
    Accessibility::describe(
        *m_quit, {.name = QStringLiteral("Quit Stelvane"), .value = {}, .hint = {}}, QAccessible::Button);
    QHBoxLayout* footer = stackRow(nullptr, 14);
    footer->setContentsMargins(0, 2, 0, 0);
    footer->addWidget(m_dashboard);
    footer->addWidget(m_settings);
    footer->addStretch(1);
    footer->addWidget(m_quit);

    auto* actions = new QWidget;
    QVBoxLayout* layout = stackColumn(actions, 10);
    layout->addWidget(m_monitoring);
    layout->addLayout(controls);
    layout->addLayout(footer);
    return actions;
}

// Fills the menu once. The lambda copies the duration but asks the scheduler for the time when the
// entry is chosen, so a menu built hours earlier still counts from the click.
void MenuBarPanelView::buildSnoozeMenu()
{
    m_snoozeMenu = new QMenu(m_snooze);
    m_snoozeMenu->setObjectName(QStringLiteral("panelSnoozeMenu"));
    for (const SnoozeChoice& choice : snoozeChoices) {
        QAction* action = m_snoozeMenu->addAction(QString::fromLatin1(choice.title));
        connect(action, &QAction::triggered, this,
            [this, duration = choice.duration] { m_sources.snooze.snooze(duration, m_sources.scheduler.now()); });
    }
    // The separator and the resume entry are kept as members because apply() shows them only
    // during a snooze.
    m_snoozeSeparator = m_snoozeMenu->addSeparator();
    m_resume = m_snoozeMenu->addAction(QStringLiteral("Resume now"));
    connect(m_resume, &QAction::triggered, this, [this] { m_sources.snooze.resume(); });
    m_snooze->setMenu(m_snoozeMenu);
}

// The warning comes from outside the followed sources, so this calls refresh() directly; it
// therefore takes effect even while updates are suspended. An equal warning does nothing.
void MenuBarPanelView::setStoreWarning(const std::optional<QString>& warning)
{
    if (m_storeWarning == warning) {
        return;
    }
    m_storeWarning = warning;
    refresh();
}

// Copies all that the content depends on into one value, so that menuBarPanelContent() works from
// a single moment and never reads a live source. With no policy callback, the activation policy
// counts as regular and shortcut hints are shown.
MenuBarPanelInput MenuBarPanelView::input() const
{
    const MenuBarViewModel& model = m_sources.model;
    const MacSessionManager& session = m_sources.session;
    return {
        .status = {.title = model.title(),
            .statusMessage = model.statusMessage(),
            .canStartSession = model.canStartSession(),
            .scorePercent = model.scorePercent(),
            .todayScoreText = model.todayScoreText(),
            .streak = model.streakInfo(),
            .hasTodaySummary = model.todaySummary().has_value()},
        .session = {.isMonitoring = session.isMonitoring(),
            .connectionState = session.connectionState(),
            .motionSource = session.motionOrigin().sourcePhrase(),
            .postureState = session.postureState(),
            .elapsed = session.elapsed(),
            .warningCount = session.warningCount(),
            .goodPostureRatio = session.goodPostureRatio(),
            .currentPitchDelta = session.currentPitchDelta(),
            .currentNeckLoadKg = session.currentNeckLoadKg(),
            .peakNeckLoadKg = session.peakNeckLoadKg(),
            .breakDue = session.breakDue(),
            .isOnBreak = session.isOnBreak(),
            .breaksTaken = session.breaksTaken(),
            .breakStartedAt = session.breakStartedAt()},
        .sensitivity = m_sources.settings.settings().sensitivity,
        .isSnoozed = m_sources.snooze.isSnoozed(),
        .todayResets = m_sources.progress.snapshot().today.resets,
        .storeWarning = m_storeWarning,
        .breakAcknowledgedAt = m_sources.acknowledgement.acknowledgedAt(),
        .regularActivationPolicy = !m_actions.regularActivationPolicy || m_actions.regularActivationPolicy(),
    };
}

// The path for changes from the sources: it applies without animation, and only when the content
// differs from what is shown.
void MenuBarPanelView::refresh()
{
    if (m_updateBanner) {
        // Its session warning follows the session, which it does not watch itself.
        m_updateBanner->refresh();
    }
    MenuBarPanelContent content = menuBarPanelContent(input(), m_sources.model.localeFormat());
    // m_shown starts as default content, which says nothing about the widgets, so m_filled forces
    // the first apply() through.
    if (m_filled && content == m_shown) {
        return;
    }
    apply(content, false);
}

// Runs the action and applies its outcome immediately instead of waiting for the followed signals.
// Since apply() records the content in m_shown, a refresh those signals cause afterwards finds it
// equal and returns, and so does not replace the fade with an unanimated change.
void MenuBarPanelView::withPanelAnimation(const std::function<void()>& action)
{
    action();
    apply(menuBarPanelContent(input(), m_sources.model.localeFormat()), true);
}

// The one place that writes content into the widgets. Both callers pass complete content, so a
// part may be set again to the value it already has. The comparison with m_shown has to come
// before m_shown is replaced near the end.
void MenuBarPanelView::apply(const MenuBarPanelContent& content, bool animated)
{
    m_warning->setVisible(content.storeWarning.has_value());
    m_warningText->setText(content.storeWarning.value_or(QString()));

    m_title->setText(content.title);
    m_message->setText(content.statusMessage);
    m_ring->setScore(content.ringScore);
    m_ring->setCompactContext(content.ringContext);
    m_ringContext->setText(content.ringContext);
    m_gauge->setInput(content.gauge);

    m_sessionRows->setVisible(content.showsSessionRows);
    m_idleRow->setVisible(!content.showsSessionRows);
    // Cells are matched by index, which relies on m_cells and the content both following
    // PanelCell. Cells of the hidden set are filled too, so they are current when the sets swap.
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        m_cells.at(i)->setContent(content.cells.at(i));
    }
    m_sessionPill->setState(content.connectionState);
    m_idlePill->setState(content.connectionState);
    m_sessionPill->setMotionSource(content.motionSource);
    m_idlePill->setMotionSource(content.motionSource);

    // Set before the fade starts, so the card comes in with its new text. When the card goes, its
    // old content is left alone and stays readable during the fade out. The stretch fades by
    // itself only in a card that is already shown; in a new card it comes in with the whole card.
    if (content.breakCard) {
        m_breakCard->setContent(*content.breakCard, animated && m_breakCardFade->isShown());
    }
    m_breakCardFade->setShown(content.breakCard.has_value(), animated);

    // As with the card, the last text is kept while the footnote fades out, because clearing it
    // would leave an empty line fading.
    if (content.footnote) {
        m_footnote->setText(*content.footnote);
        m_footnote->setAccessibleName(*content.footnote);
    }
    m_footnoteFade->setShown(content.footnote.has_value(), animated);

    m_monitoring->setContent(content.monitoringButton);
    m_monitoring->setEnabled(content.monitoringButtonEnabled);

    const SnoozeMenuContent& snooze = content.snooze;
    // Text and icon are touched only when the snooze content changed or on the first fill, so
    // values that change during a session do not rebuild the icon. m_shown.snooze is updated ahead
    // of the rest because refreshSnoozeIcon() reads the symbol from there.
    if (snooze != m_shown.snooze || !m_filled) {
        m_snooze->setText(snooze.title);
        m_snooze->setAccessibleName(snooze.accessibleLabel);
        m_shown.snooze = snooze;
        refreshSnoozeIcon();
    }
    m_snooze->setEnabled(snooze.enabled);
    // In place, so a menu that is open stays open.
    m_snoozeSeparator->setVisible(snooze.showsResume);
    m_resume->setVisible(snooze.showsResume);

    // Recorded before the height is followed, so that anything the resize sets off already finds
    // the panel filled and up to date.
    m_shown = content;
    m_filled = true;
    followHeight();
}

// The symbol is drawn in a fixed colour taken from the current palette, so the icon must be made
// again when the palette changes; changeEvent() does that.
void MenuBarPanelView::refreshSnoozeIcon()
{
    m_snooze->setIcon(
        symbolIcon(m_kit, m_shown.snooze.symbol, buttonSymbolSize, Color::primaryLabel.resolved(palette())));
}

void MenuBarPanelView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A palette change can come before the first fill, when there is no symbol to draw yet. That
    // fill makes the icon with the palette of the moment.
    if (event->type() == QEvent::PaletteChange && m_filled) {
        refreshSnoozeIcon();
    }
}

// Reads the live session rather than m_shown, so a click made just after the state changed acts on
// the real state. If a session is neither running nor allowed to start, the click does nothing.
void MenuBarPanelView::toggleMonitoring()
{
    MacSessionManager& session = m_sources.session;
    if (session.isMonitoring()) {
        session.stopMonitoring();
    } else if (m_sources.model.canStartSession()) {
        session.startMonitoring();
    }
}

// Carries out the card's buttons on the session. The panel then shows the result with fades in one
// step.
void MenuBarPanelView::runBreakAction(BreakCardAction action)
{
    MacSessionManager& session = m_sources.session;
    withPanelAnimation([this, &session, action] {
        switch (action) {
        case BreakCardAction::skip:
            session.dismissBreakPrompt();
            break;
        case BreakCardAction::start:
            session.startBreak();
            break;
        case BreakCardAction::done:
            // The break ends and is acknowledged within the same action, so one apply() fades the
            // card out and the footnote in together. Acknowledging outside it would bring the
            // footnote in a separate update.
            session.endBreak();
            m_sources.acknowledgement.acknowledge(m_sources.scheduler.now());
            break;
        }
    });
}

// Starts the wait after which the acknowledgement is cleared, and with it the footnote, in an
// animated change. It runs when the acknowledgement changes and when the panel is shown.
void MenuBarPanelView::armAcknowledgementWait()
{
    // Cancelled first in every case, so at most one wait is pending and a second break finished
    // soon after gets its full length. Clearing the acknowledgement also comes through here and
    // then stops at the check below.
    m_acknowledgementWait.cancel();
    // A hidden panel does not count down, since the user could not have read the line; showEvent()
    // starts a full wait instead.
    if (!isVisible() || !m_sources.acknowledgement.acknowledgedAt()) {
        return;
    }
    // On the continuous clock: a changed wall clock neither shortens nor stretches it.
    m_acknowledgementWait = m_sources.scheduler.schedule(
        acknowledgementLength, this, [this] { withPanelAnimation([this] { m_sources.acknowledgement.clear(); }); });
}

// Fixes the height to what the layout needs at the panel's width; it depends on the width because
// the texts wrap.
void MenuBarPanelView::followHeight()
{
    const int height = m_layout->totalHeightForWidth(panelWidth);
    // The minimum is checked too, because the current height may match by chance without having
    // been fixed. Returning here also ends the round trip when a resize causes another layout
    // request.
    if (height == this->height() && minimumHeight() == height) {
        return;
    }
    setFixedHeight(height);
    // The popup holding the panel follows its content, now: the layouts in between keep the
    // old size hints until their own layout requests, which shrank nothing, so a part gone
    // left a blank band until the next change.
    if (QWidget* top = window(); top != this && top->isVisible()) {
        // Goes outwards from the direct parent, so each layout in between drops its old size hint
        // before the window asks for its own. A panel that is itself the window needs none of
        // this, as its fixed height is enough.
        for (QWidget* holder = parentWidget(); holder && holder != top; holder = holder->parentWidget()) {
            holder->updateGeometry();
        }
        top->adjustSize();
    }
}

bool MenuBarPanelView::event(QEvent* event)
{
    // A part that changed its size (a wrapped line more, the stretch coming in) asks for a new
    // layout; the panel's height follows first.
    if (event->type() == QEvent::LayoutRequest) {
        followHeight();
    }
    return QWidget::event(event);
}

// Catches up after being hidden: following resumes first, then refresh() applies at once what
// changed meanwhile, without fades. The wait is armed last; the widget already counts as visible
// here, which armAcknowledgementWait() requires.
void MenuBarPanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_refresh->setSuspended(false);
    refresh();
    armAcknowledgementWait();
}

// Stops following the sources and drops the pending wait, so a closed panel does no work on their
// changes. The acknowledgement itself is not cleared, so its footnote is still there if the panel
// opens again.
void MenuBarPanelView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_refresh->setSuspended(true);
    m_acknowledgementWait.cancel();
}

} // namespace stelvane
