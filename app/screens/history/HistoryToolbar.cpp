#include "app/screens/history/HistoryToolbar.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/ui_kit/DestructiveButton.h"
#include "app/ui_kit/DialogPresenting.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/SettingsToolbarButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace stelvane {

namespace {

constexpr qreal iconSize = 14;

QIcon symbolIcon(const KitEnvironment& kit, const QString& symbol, const QWidget& widget)
{
    return QIcon(kit.symbols().pixmap(
        symbol, iconSize, widget.palette().color(QPalette::ButtonText), widget.devicePixelRatioF()));
}

QToolButton* modeButton(
    const KitEnvironment& kit, const QString& name, const QString& title, const QString& symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(title);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setToolTip(QStringLiteral("Switch between the session list and a month calendar"));
    button->setIcon(symbolIcon(kit, symbol, *parent));
    return button;
}

} // namespace

HistoryToolbar::HistoryToolbar(
    const KitEnvironment& kit, HistoryViewModel& history, DialogPresenting& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_dialogs(dialogs)
    , m_row(new QHBoxLayout(this))
    , m_listMode(
          modeButton(kit, QStringLiteral("listMode"), QStringLiteral("List"), QStringLiteral("list.bullet"), this))
    , m_calendarMode(
          modeButton(kit, QStringLiteral("calendarMode"), QStringLiteral("Calendar"), QStringLiteral("calendar"), this))
    , m_deleteAll(new DestructiveButton(QStringLiteral("Delete All"), this))
    , m_settings(new SettingsToolbarButton(kit, this))
{
    setObjectName(QStringLiteral("historyToolbarItems"));
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_listMode);
    modes->addButton(m_calendarMode);
    connect(m_listMode, &QAbstractButton::clicked, this, [this] { m_history.setViewMode(HistoryViewMode::list); });
    connect(
        m_calendarMode, &QAbstractButton::clicked, this, [this] { m_history.setViewMode(HistoryViewMode::calendar); });

    m_deleteAll->setObjectName(QStringLiteral("deleteAllButton"));
    m_deleteAll->setIcon(symbolIcon(kit, QStringLiteral("trash"), *this));
    connect(m_deleteAll, &QPushButton::clicked, this, &HistoryToolbar::confirmDeleteAll);

    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_row->addWidget(m_listMode);
    m_row->addWidget(m_calendarMode);
    m_row->addWidget(m_deleteAll);
    m_row->addWidget(m_settings);
    connect(&m_history, &HistoryViewModel::changed, this, &HistoryToolbar::showState);
    showState();
}

void HistoryToolbar::addTransfers(QWidget* tools)
{
    m_row->insertWidget(m_row->indexOf(m_deleteAll), tools);
}

QString HistoryToolbar::deleteAllMessage(bool everywhere)
{
    if (everywhere) {
        return QStringLiteral("This permanently removes every recorded session from this computer and from every "
                              "device that syncs with your iCloud. A running session is stopped and not saved. Your "
                              "settings and calibration are kept.");
    }
    return QStringLiteral(
        "This permanently removes every recorded session. A running session is stopped and not saved. Your settings "
        "and calibration are kept.");
}

void HistoryToolbar::confirmDeleteAll()
{
    m_dialogs.confirm(this,
        {.title = QStringLiteral("Delete all history?"),
            .message = deleteAllMessage(m_history.deletesEverywhere()),
            .confirmTitle = QStringLiteral("Delete Everything")},
        [history = &m_history](bool confirmed) {
            if (confirmed) {
                history->deleteAll();
            }
        });
}

void HistoryToolbar::showState()
{
    const bool hasSessions = !m_history.sessions().isEmpty();
    m_listMode->setEnabled(hasSessions);
    m_calendarMode->setEnabled(hasSessions);
    m_deleteAll->setEnabled(hasSessions);
    const bool calendar = m_history.viewMode() == HistoryViewMode::calendar;
    m_listMode->setChecked(!calendar);
    m_calendarMode->setChecked(calendar);
}

} // namespace stelvane
