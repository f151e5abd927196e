/*
 * Builds the row of History controls and keeps them in step with the view model. User actions go
 * out to the model directly, through HistoryTransfers for the backup and CSV actions, or through a
 * confirmation for deleting. The way back is the model's changed signal, on which showState()
 * reads the model again and sets enabled states, busy text and the checked mode. The toolbar holds
 * no copy of the mode or the sessions, so the model stays the one source for both.
 */
#include "app/screens/history/HistoryToolbar.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistoryTransfers.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/DestructiveButton.h"
#include "app/ui_kit/DialogPresenting.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/SettingsToolbarButton.h"
#include "shared/TypeRamp.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

constexpr qreal iconSize = 14;

// The colour and the pixel ratio are read from `widget` at the moment of the call, so the caller
// passes a widget that already has the palette the icon should match.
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
    // Needed for the button group in the constructor, which keeps one of the two modes checked.
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setToolTip(QStringLiteral("Switch between the session list and a month calendar"));
    button->setIcon(symbolIcon(kit, symbol, *parent));
    return button;
}

} // namespace

// HistoryTransfers takes the toolbar as its host and QObject parent, so it is deleted with the
// toolbar. It is created in the initialiser list because makeBackupMenu() connects the menu's
// actions to it.
HistoryToolbar::HistoryToolbar(
    const KitEnvironment& kit, HistoryViewModel& history, DialogPresenting& dialogs, FilePanel& files, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_dialogs(dialogs)
    , m_transfers(new HistoryTransfers(history, files, dialogs, *this))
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
    // setChecked() does not emit clicked, so showState() can set these buttons without writing the
    // mode back to the model.
    connect(m_listMode, &QAbstractButton::clicked, this, [this] { m_history.setViewMode(HistoryViewMode::list); });
    connect(
        m_calendarMode, &QAbstractButton::clicked, this, [this] { m_history.setViewMode(HistoryViewMode::calendar); });

    m_deleteAll->setObjectName(QStringLiteral("deleteAllButton"));
    m_deleteAll->setIcon(symbolIcon(kit, QStringLiteral("trash"), *this));
    connect(m_deleteAll, &QPushButton::clicked, this, &HistoryToolbar::confirmDeleteAll);

    // Both calls must come before the layout and showState(), which use the widgets and actions
    // they create.
    makeBackupMenu(kit);
    makeBusyIndicator();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_listMode);
    row->addWidget(m_calendarMode);
    row->addWidget(m_busy);
    row->addWidget(m_backupMenu);
    row->addWidget(m_deleteAll);
    row->addWidget(m_settings);
    connect(&m_history, &HistoryViewModel::changed, this, &HistoryToolbar::showState);
    // The signal reports later changes; this call shows the state the model has already.
    showState();
}

void HistoryToolbar::makeBackupMenu(const KitEnvironment& kit)
{
    m_backupMenu = new QToolButton(this);
    m_backupMenu->setObjectName(QStringLiteral("backupMenu"));
    m_backupMenu->setText(QStringLiteral("Backup"));
    m_backupMenu->setIcon(symbolIcon(kit, QStringLiteral("arrow.up.arrow.down"), *this));
    m_backupMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_backupMenu->setAutoRaise(true);
    // The button has no action of its own, so a press opens the menu at once.
    m_backupMenu->setPopupMode(QToolButton::InstantPopup);
    const QString help = QStringLiteral("Export a full backup, import one, or export a CSV for a spreadsheet");
    m_backupMenu->setToolTip(help);
    Accessibility::describe(
        *m_backupMenu, {.name = QStringLiteral("Backup and export"), .hint = help}, QAccessible::ButtonMenu);

    // setMenu() does not take ownership, so the button is made the menu's parent to have it
    // deleted along with it.
    auto* menu = new QMenu(m_backupMenu);
    m_exportBackup = menu->addAction(QStringLiteral("Export Backup\u2026"));
    m_importBackup = menu->addAction(QStringLiteral("Import Backup\u2026"));
    menu->addSeparator();
    m_exportCSV = menu->addAction(QStringLiteral("Export CSV for Spreadsheets\u2026"));
    m_exportBackup->setObjectName(QStringLiteral("exportBackup"));
    m_importBackup->setObjectName(QStringLiteral("importBackup"));
    m_exportCSV->setObjectName(QStringLiteral("exportCSV"));
    connect(m_exportBackup, &QAction::triggered, m_transfers, &HistoryTransfers::exportBackup);
    connect(m_importBackup, &QAction::triggered, m_transfers, &HistoryTransfers::importBackup);
    connect(m_exportCSV, &QAction::triggered, m_transfers, &HistoryTransfers::exportCSV);
    m_backupMenu->setMenu(menu);
}

void HistoryToolbar::makeBusyIndicator()
{
    m_busy = new QWidget(this);
    m_busy->setObjectName(QStringLiteral("importBusy"));
    auto* bar = new QProgressBar(m_busy);
    // No steps to count: the bar only says that the import is under way.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 6);
    const QFont font = TypeRamp::font(TextStyle::caption);
    m_busyText = new KitTextBlock({}, font, Color::secondaryLabel, m_busy);
    // As wide as the longest phase, so the toolbar stays put as the phases pass.
    qreal widest = 0;
    // A phase added to the enum has to be listed here too, or its text could be wider than the
    // fixed width.
    for (const auto phase : {HistoryViewModel::ImportPhase::reading, HistoryViewModel::ImportPhase::checking,
             HistoryViewModel::ImportPhase::adding}) {
        widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(HistoryTransfers::phaseText(phase)));
    }
    // Rounds up to whole pixels and adds 4 to spare: a widest text of 96.3 gives 97 + 4 = 101.
    m_busyText->setFixedWidth(static_cast<int>(std::ceil(widest)) + 4);
    auto* layout = new QHBoxLayout(m_busy);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(bar, 0, Qt::AlignVCenter);
    layout->addWidget(m_busyText, 0, Qt::AlignVCenter);
    // Has no name yet; showState() supplies one from the phase text once an import reports a
    // phase.
    Accessibility::describe(*m_busy, {}, QAccessible::ProgressBar);
}

QString HistoryToolbar::busyText() const
{
    return m_busyText->text();
}

// `everywhere` chooses the wording alone and has no influence on what is deleted.
// confirmDeleteAll() passes the model's deletesEverywhere(), read when the question is asked.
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

// Nothing is deleted until the dialog's answer arrives, and a refusal changes nothing. The
// callback captures the model's address and not the toolbar, so the answer relies on the model
// still being alive, not on this widget.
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
    m_exportBackup->setEnabled(hasSessions);
    m_exportCSV->setEnabled(hasSessions);
    // Does not depend on hasSessions, so an empty history can still be filled from a backup.
    m_importBackup->setEnabled(!m_history.isImporting());
    // changed can arrive many times within one phase, so text and accessible name are set again
    // only when the wording differs. The text must be set first, because busyText() reads it back
    // for the name. Without a phase the old text stays, as the indicator is hidden when no import
    // runs.
    if (const auto phase = m_history.importPhase(); phase && HistoryTransfers::phaseText(*phase) != busyText()) {
        m_busyText->setText(HistoryTransfers::phaseText(*phase));
        Accessibility::describe(*m_busy, {.name = busyText()}, QAccessible::ProgressBar);
    }
    m_busy->setVisible(m_history.isImporting());
    const bool calendar = m_history.viewMode() == HistoryViewMode::calendar;
    // An exclusive group ignores unchecking its checked button; checking the other one releases
    // it. Going to the calendar therefore takes effect in the second call, and going back to the
    // list in the first.
    m_listMode->setChecked(!calendar);
    m_calendarMode->setChecked(calendar);
}

} // namespace stelvane
