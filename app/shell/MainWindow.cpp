/*
 * Lays out the main window as a sidebar beside a detail column, and derives what is on show from
 * two pieces of state: the chosen section and the path of pushed sessions. The setters change that
 * state and then call showCurrentPage, which builds a section still waiting for its builder, picks
 * the page and refreshes the heading and toolbar. Screens come from outside, through section
 * builders and a session detail factory. A section requested through the container is applied when
 * the request changes or when the program shows the window.
 */
#include "app/shell/MainWindow.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/shell/AppContainer.h"
#include "app/shell/MainSidebar.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/StorageBanner.h"
#include "app/shell/StoreWarning.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/SettingsToolbarButton.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace stelvane {

namespace {

constexpr int toolbarSymbolSize = 16;
// Tall enough for the settings button, so the toolbar keeps its height from section to section.
constexpr int toolbarMinimumHeight = 38;

// The line between the sidebar and the detail column. Qt widens the grab area of a thin
// handle on its own; only the line is drawn.
class ColumnDivider final : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(contentsRect(), Color::separator.resolved(palette()));
    }
};

class ColumnSplitter final : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    // QSplitter calls this as widgets are added, so the divider takes the place of the stock
    // handle.
    QSplitterHandle* createHandle() override { return new ColumnDivider(orientation(), this); }
};

// The group starts empty and without a parent; the toolbar takes ownership when it is added. Its
// layout is what the toolbar item methods fill and what showCurrentPage counts.
QWidget* toolbarGroup(const QString& name)
{
    auto* group = new QWidget;
    group->setObjectName(name);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return group;
}

} // namespace

QString MainWindow::title(bool demoFeed)
{
    return demoFeed ? QStringLiteral("Stelvane \u2014 demo feed") : QStringLiteral("Stelvane");
}

MainWindow::MainWindow(const MenuCommands& commands, const KitEnvironment& kit, bool demoFeed, QWidget* parent)
    : QMainWindow(parent)
    , m_commands(commands)
    , m_kit(kit)
{
    // Closing the window deletes it, so it has to be created with new, and plain pointers to it
    // dangle after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("main"));
    setWindowTitle(title(demoFeed));
    setMinimumSize(minimumWindowSize);
    resize(defaultWindowSize);
    commands.populateMenuBar(*menuBar());
    addActions(commands.shortcutActions());

    m_sidebar = new MainSidebar(kit);
    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(sidebarMaximumWidth);
    m_splitter = new ColumnSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("mainSplitter"));
    m_splitter->setHandleWidth(1);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(makeDetail());
    // A wider window widens the detail; the sidebar keeps what the user gave it.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({sidebarIdealWidth, defaultWindowSize.width() - sidebarIdealWidth});
    setCentralWidget(m_splitter);
    // Has to follow makeDetail, because its last steps reach showCurrentPage, which uses the page
    // stacks made there.
    makeToolbar();

    connect(m_sidebar, &MainSidebar::picked, this, &MainWindow::setSidebarSelection);
    // Only marks the starting row. The sidebar does not report a selection set this way, so
    // setSidebarSelection does not run.
    m_sidebar->setSelection(m_selection);
    showCurrentPage();
}

MainWindow::~MainWindow() = default;

// The banner sits above both stacks, so it keeps its place over a section and over a pushed
// session alike. The outer stack switches between those two; the inner one switches between
// sections.
QWidget* MainWindow::makeDetail()
{
    auto* detail = new QWidget;
    detail->setObjectName(QStringLiteral("detail"));
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_banner = new StorageBanner(m_kit);
    column->addWidget(m_banner);

    m_sections = new QStackedWidget;
    // Pages are added in the order of allCases, and showCurrentPage uses sidebarIndex as the page
    // number, so the two orders must agree.
    for (const SidebarItem item : allCases<SidebarItem>()) {
        m_sections->addWidget(makeSectionPage(item));
    }
    m_sessionDetail = new ScreenSlot(QStringLiteral("Session Detail"));
    m_sessionDetail->setObjectName(QStringLiteral("sessionDetailSlot"));
    m_pages = new QStackedWidget;
    m_pages->addWidget(m_sections);
    m_pages->addWidget(m_sessionDetail);
    column->addWidget(m_pages, 1);
    return detail;
}

QWidget* MainWindow::makeSectionPage(SidebarItem item)
{
    auto* slot = new ScreenSlot(sidebarTitle(item));
    slot->setObjectName(toRaw(item) + QStringLiteral("Slot"));
    // Recorded before the trends page is wrapped, so section() gives the slot itself and not the
    // scroll area around it.
    m_sectionSlots[sidebarIndex(item)] = slot;
    if (item != SidebarItem::trends) {
        return slot;
    }
    // The chart scrolls, padded all round, from the top of a page at least as tall as the view.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("trendsPage"));
    auto* padded = new QVBoxLayout(page);
    padded->setContentsMargins(trendsPadding, trendsPadding, trendsPadding, trendsPadding);
    padded->addWidget(slot, 0, Qt::AlignTop);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("trendsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    return scroll;
}

void MainWindow::makeToolbar()
{
    m_toolbar = new QToolBar(QStringLiteral("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("mainToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // Keeps the toolbar out of the window's context menu, where it could be switched off along
    // with the Back button.
    m_toolbar->toggleViewAction()->setVisible(false);
    m_toolbar->setIconSize(QSize(toolbarSymbolSize, toolbarSymbolSize));
    m_toolbar->setMinimumHeight(toolbarMinimumHeight);

    m_back = m_toolbar->addAction(QStringLiteral("Back"));
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setShortcut(QKeySequence::Back);
    m_back->setToolTip(QStringLiteral("Back (%1)").arg(m_back->shortcut().toString(QKeySequence::NativeText)));
    connect(m_back, &QAction::triggered, this, &MainWindow::popSession);

    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("navigationTitle"));
    // Without this a QLabel guesses the format, and a title containing tags would be drawn as
    // markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TypeRamp::font(TextStyle::headline));
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("navigationSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(TypeRamp::font(TextStyle::subheadline));
    auto* heading = new QWidget;
    auto* headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(8, 0, 8, 0);
    headingColumn->setSpacing(0);
    headingColumn->addStretch(1);
    headingColumn->addWidget(m_title);
    headingColumn->addWidget(m_subtitle);
    headingColumn->addStretch(1);
    // A widget in a toolbar is shown and hidden through its action, not directly, so the action is
    // kept for showHeading. The section groups below keep theirs for the same reason.
    m_titleAction = m_toolbar->addWidget(heading);

    auto* spacer = new QWidget;
    // Takes up the free width and so pushes the items after it to the far end of the toolbar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spacer);
    for (const SidebarItem item : allCases<SidebarItem>()) {
        QWidget* group = toolbarGroup(toRaw(item) + QStringLiteral("ToolbarItems"));
        m_sectionItems[sidebarIndex(item)] = group;
        m_sectionItemActions[sidebarIndex(item)] = m_toolbar->addWidget(group);
    }
    m_windowItems = toolbarGroup(QStringLiteral("windowToolbarItems"));
    m_toolbar->addWidget(m_windowItems);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    updateSymbols();

    auto* settings = new SettingsToolbarButton(m_kit);
    connect(settings, &SettingsToolbarButton::settingsRequested, m_commands.settings(), &QAction::trigger);
    // Left until the end because both calls run showCurrentPage, which touches the Back action,
    // the heading and the group of each section.
    addToolbarItem(SidebarItem::trends, settings);
    setNavigationTitle(SidebarItem::trends, sidebarTitle(SidebarItem::trends));
}

ScreenSlot& MainWindow::section(SidebarItem item) const
{
    return *m_sectionSlots[sidebarIndex(item)];
}

// A builder for the section on show runs at once; for another section it waits until that section
// is first shown. Each builder runs once, and setting a new one makes it run again.
void MainWindow::setSectionBuilder(SidebarItem item, SectionBuilder build)
{
    m_sectionBuilders[sidebarIndex(item)] = std::move(build);
    showCurrentPage();
}

void MainWindow::buildSection(SidebarItem item)
{
    // Taken out first: the builder's own calls come back here.
    const SectionBuilder build = std::exchange(m_sectionBuilders[sidebarIndex(item)], nullptr);
    if (build) {
        build();
    }
}

void MainWindow::setSessionDetailFactory(SessionDetailFactory factory)
{
    m_sessionDetailFactory = std::move(factory);
    // A screen already pushed is made again by the new factory.
    m_shownSession.reset();
    retireSessionDetail();
    showCurrentPage();
}

void MainWindow::setSelection(std::optional<SidebarItem> item)
{
    // Done before the comparison, so the list falls in line with the window even when the window's
    // own selection does not change. The sidebar does not report this back, so no loop arises.
    // Pushed sessions are left alone here.
    m_sidebar->setSelection(item);
    if (m_selection == item) {
        return;
    }
    m_selection = item;
    showCurrentPage();
    Q_EMIT selectionChanged();
}

// A pick also drops the pushed sessions, even when the section stays the same: picking History
// with a session open over it leaves setSelection early, and the empty path then returns to the
// History page.
void MainWindow::setSidebarSelection(std::optional<SidebarItem> item)
{
    setSelection(item);
    setSessionPath({});
}

void MainWindow::setSessionPath(const QList<QUuid>& path)
{
    if (m_sessionPath == path) {
        return;
    }
    m_sessionPath = path;
    showCurrentPage();
    Q_EMIT sessionPathChanged();
}

void MainWindow::pushSession(const QUuid& id)
{
    setSessionPath(m_sessionPath + QList<QUuid>{id});
}

// With the path A, B the first call leaves A, the second leaves it empty, and a third does
// nothing. Only the last session has a screen, so going back to A has the factory make its screen
// anew.
void MainWindow::popSession()
{
    if (!m_sessionPath.isEmpty()) {
        setSessionPath(m_sessionPath.first(m_sessionPath.size() - 1));
    }
}

void MainWindow::setStoreWarning(const std::optional<QString>& warning)
{
    m_banner->setText(warning);
}

void MainWindow::addToolbarItem(SidebarItem section, QWidget* item)
{
    m_sectionItems[sidebarIndex(section)]->layout()->addWidget(item);
    // The group may just have received its first item, and showCurrentPage hides groups that are
    // empty.
    showCurrentPage();
}

void MainWindow::addWindowToolbarItem(QWidget* item)
{
    m_windowItems->layout()->addWidget(item);
}

void MainWindow::setNavigationTitle(SidebarItem section, const QString& title)
{
    m_navigationTitles[sidebarIndex(section)] = title;
    showCurrentPage();
}

QString MainWindow::navigationTitle() const
{
    return m_title->text();
}

// The heading is stored in any case but shown only while a session is pushed. Set it from the
// detail factory or later: showing another session clears whatever was stored before.
void MainWindow::setSessionHeading(const QString& title, const QString& subtitle)
{
    m_sessionTitle = title;
    m_sessionSubtitle = subtitle;
    if (!m_sessionPath.isEmpty()) {
        showHeading(m_sessionTitle, m_sessionSubtitle);
    }
}

void MainWindow::showHeading(const QString& title, const QString& subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    // An empty title hides the whole heading, the subtitle included.
    m_titleAction->setVisible(!title.isEmpty());
}

QString MainWindow::navigationSubtitle() const
{
    return m_subtitle->text();
}

// A request already pending is not applied here; it waits for showEvent or for the next change.
void MainWindow::follow(AppContainer& container)
{
    m_container = &container;
    followStoreWarning(container, this, [this](const std::optional<QString>& warning) { setStoreWarning(warning); });
    connect(&container, &AppContainer::pendingSidebarItemChanged, this, &MainWindow::applyPendingSidebarItem);
}

void MainWindow::applyPendingSidebarItem()
{
    if (!m_container) {
        return;
    }
    const std::optional<SidebarItem> item = m_container->pendingSidebarItem();
    if (!item) {
        return;
    }
    HistoryViewModel& history = m_container->history();
    // Worked out before the history selection is cleared below, which would lose it. A request for
    // History while the model reports a single selected session opens that session; otherwise the
    // path ends up empty.
    std::optional<QUuid> target;
    if (*item == SidebarItem::history) {
        if (const std::optional<PostureSession> session = history.singleSelectedSession()) {
            target = session->id;
        }
    }
    // Withdrawn before the window moves, so that if the change is signalled back to this method,
    // the nested call finds nothing pending and returns.
    m_container->setPendingSidebarItem(std::nullopt);
    history.setSelection({});
    setSelection(item);
    setSessionPath(target ? QList<QUuid>{*target} : QList<QUuid>{});
}

void MainWindow::present()
{
    show();
    raise();
    activateWindow();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window, and
    // must not be taken for the program showing it.
    if (!event->spontaneous()) {
        applyPendingSidebarItem();
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The check skips palette changes that arrive before makeToolbar has created the Back action.
    if (event->type() == QEvent::PaletteChange && m_back) {
        updateSymbols();
    }
}

void MainWindow::showCurrentPage()
{
    const bool pushed = !m_sessionPath.isEmpty();
    // With no row chosen, Today is shown.
    const SidebarItem section = m_selection.value_or(SidebarItem::today);
    // Runs before the heading and toolbar are refreshed, so titles and items the builder adds are
    // included. It also runs under a pushed session, so the section is ready when that session is
    // popped.
    buildSection(section);
    const std::size_t current = sidebarIndex(section);
    m_sections->setCurrentIndex(static_cast<int>(current));
    if (pushed) {
        const QUuid& id = m_sessionPath.last();
        if (m_shownSession != id) {
            // Recorded before the factory runs, so a call that comes back here from inside it
            // finds the session already shown and does not build a second screen.
            m_shownSession = id;
            // Must come before the factory, since it clears the session heading and would wipe one
            // the factory sets.
            retireSessionDetail();
            m_sessionDetail->setScreen(m_sessionDetailFactory ? m_sessionDetailFactory(id) : nullptr);
        }
        m_pages->setCurrentWidget(m_sessionDetail);
    } else {
        // The pushed screen goes with the last pop.
        if (m_shownSession) {
            m_shownSession.reset();
            retireSessionDetail();
        }
        m_pages->setCurrentWidget(m_sections);
    }

    // Hiding the action also disables its shortcut, so the Back key is inactive while no session
    // is pushed.
    m_back->setVisible(pushed);
    showHeading(pushed ? m_sessionTitle : m_navigationTitles[current], pushed ? m_sessionSubtitle : QString());
    // At most one group is visible. Trends shows its group because makeToolbar put the settings
    // button there, a section without items shows none, and a pushed session hides them all.
    for (std::size_t i = 0; i < sidebarItemCount; ++i) {
        m_sectionItemActions[i]->setVisible(!pushed && i == current && m_sectionItems[i]->layout()->count() > 0);
    }
}

void MainWindow::retireSessionDetail()
{
    // Deleted once control is back in the event loop: the detail may be the one that asked to
    // go, from a signal of its own.
    m_sessionTitle.clear();
    m_sessionSubtitle.clear();
    if (QWidget* detail = m_sessionDetail->takeScreen()) {
        detail->deleteLater();
    }
}

// The symbol is drawn in a fixed colour and the subtitle carries a palette of its own, so neither
// follows a scheme change unless this runs again.
void MainWindow::updateSymbols()
{
    // Both common ratios, so a 2x screen or a 2x picture draws the symbol sharp.
    const QColor ink = Color::primaryLabel.resolved(palette());
    QIcon back;
    for (const qreal ratio : {1.0, 2.0}) {
        back.addPixmap(m_kit.symbols().pixmap(QStringLiteral("chevron.left"), toolbarSymbolSize, ink, ratio));
    }
    m_back->setIcon(back);
    QPalette secondary = m_subtitle->palette();
    secondary.setColor(QPalette::WindowText, Color::secondaryLabel.resolved(palette()));
    m_subtitle->setPalette(secondary);
}

} // namespace stelvane
