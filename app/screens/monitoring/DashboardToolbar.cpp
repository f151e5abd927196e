/*
 * Lines up the connection pill, a calibrate button, a button whose action varies and the settings
 * button, and keeps them in step with the session. Changes of model or session go through a
 * coalesced refresh, which recomputes the varying action and stores it in m_shownAction. A click
 * runs that stored action, so the button does what its title says. Icons carry a fixed colour and
 * are rendered again only for a new symbol or palette.
 */
#include "app/screens/monitoring/DashboardToolbar.h"

#include "app/engine/MacSessionManager.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/screens/monitoring/CoalescedRefresh.h"
#include "app/screens/monitoring/DashboardParts.h"
#include "app/ui_kit/ConnectionStatusPill.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/SettingsToolbarButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace stelvane {

namespace {

constexpr int itemSpacing = 8;
constexpr qreal toolbarSymbolSize = 16;

QToolButton* toolbarButton(const QString& name)
{
    // Created without a parent; adding it to the toolbar's row layout gives it one, and with that
    // an owner.
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setIconSize(QSize(static_cast<int>(toolbarSymbolSize), static_cast<int>(toolbarSymbolSize)));
    return button;
}

} // namespace

DashboardToolbar::DashboardToolbar(const KitEnvironment& kit, DashboardViewModel& model, MacSessionManager& session,
    std::function<void()> onCalibrate, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_model(model)
    , m_session(session)
    , m_onCalibrate(std::move(onCalibrate))
{
    m_pill = new ConnectionStatusPill(kit);
    m_calibrate = toolbarButton(QStringLiteral("todayCalibrate"));
    m_calibrate->setText(QStringLiteral("Calibrate"));
    m_calibrate->setToolTip(QStringLiteral("Capture your neutral resting posture"));
    connect(m_calibrate, &QToolButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (m_onCalibrate) {
            m_onCalibrate();
        }
    });
    m_action = toolbarButton(QStringLiteral("todayAction"));
    connect(m_action, &QToolButton::clicked, this, &DashboardToolbar::runAction);
    m_settings = new SettingsToolbarButton(kit);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(itemSpacing);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    row->addWidget(m_calibrate, 0, Qt::AlignVCenter);
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    row->addWidget(m_settings, 0, Qt::AlignVCenter);

    // Its parent is the toolbar, so a posted refresh cannot run after the toolbar is gone.
    m_refresh = new CoalescedRefresh([this] { refresh(); }, this);
    followDashboard(*m_refresh, model, session);
    // Called directly to fill the items at once, without waiting for the event loop. It uses the
    // pill and the action button, so both must exist by now.
    refresh();
}

void DashboardToolbar::refresh()
{
    m_pill->setState(m_session.connectionState());
    m_pill->setMotionSource(m_session.motionOrigin().sourcePhrase());
    const DashboardToolbarAction action = dashboardToolbarAction(
        m_session.isMonitoring(), m_model.isCalibrated(), m_model.canStartSession(), m_model.startBlockedReason());
    // Compared before m_shownAction is overwritten. The null-icon test makes the first pass draw
    // the icons whatever that field starts with; later, a tick of the elapsed time with the same
    // symbol renders nothing.
    const bool symbolChanged = action.symbol != m_shownAction.symbol || m_action->icon().isNull();
    m_shownAction = action;
    m_action->setText(action.title);
    m_action->setToolTip(action.toolTip);
    m_action->setEnabled(action.enabled);
    if (symbolChanged) {
        updateSymbols();
    }
}

void DashboardToolbar::runAction()
{
    // Uses the action last shown and does not work it out again: if monitoring has just ended but
    // the queued refresh has not run, a click on "Stop" still means stop and cannot start a
    // session.
    switch (m_shownAction.action) {
    case DashboardAction::stop:
        m_session.stopMonitoring();
        break;
    case DashboardAction::calibrate:
        if (m_onCalibrate) {
            m_onCalibrate();
        }
        break;
    case DashboardAction::start:
        m_model.startSession();
        break;
    }
}

void DashboardToolbar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateSymbols();
    }
}

void DashboardToolbar::updateSymbols()
{
    const QColor ink = Color::primaryLabel.resolved(palette());
    m_calibrate->setIcon(symbolIcon(m_kit, QStringLiteral("scope"), toolbarSymbolSize, ink));
    // Reads the symbol from m_shownAction, so refresh() has to store the new action before calling
    // this.
    m_action->setIcon(symbolIcon(m_kit, m_shownAction.symbol, toolbarSymbolSize, ink));
}

} // namespace stelvane
