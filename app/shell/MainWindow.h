#pragma once

#include "app/shell/ScreenSlot.h"
#include "app/shell/SidebarItem.h"
#include "app/ui_kit/AdaptiveGrid.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolBar;

namespace stelvane {

class AppContainer;
class KitEnvironment;
class MainSidebar;
class MenuCommands;
class StorageBanner;

// The main window: "Stelvane" ("Stelvane — demo feed" on the demo feed), at least 860 × 560
// and first 980 × 660, with the commands' menu bar. A splitter holds the sidebar of sections
// (180 to 260 wide, 200 at first) and the detail column: the store's warning banner over the
// chosen section's screen, or over the detail of the last session on the navigation path with
// a back control in the toolbar. Every section and the session detail has a slot that the
// composition root fills; an empty one shows a placeholder. Deleted when closed, so a
// reopened window starts at Today with nothing pushed.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{860, 560};
    static constexpr QSize defaultWindowSize{980, 660};
    static constexpr int sidebarMinimumWidth = 180;
    static constexpr int sidebarIdealWidth = 200;
    static constexpr int sidebarMaximumWidth = 260;
    // The padding around the trend chart inside its scroll area.
    static constexpr int trendsPadding = 20;
    // The grid columns the dashboard's and the insights' screens are built with.
    static constexpr AdaptiveGridColumn dashboardColumns{.minimum = 240, .maximum = std::nullopt, .spacing = 16};
    static constexpr AdaptiveGridColumn insightsColumns{.minimum = 180, .maximum = 296, .spacing = 16};

    // Makes the screen of a pushed session.
    using SessionDetailFactory = std::function<QWidget*(const QUuid& id)>;
    // Fills a section's slot and toolbar items.
    using SectionBuilder = std::function<void()>;

    static QString title(bool demoFeed);

    // `commands` and `kit` must outlive the window.
    MainWindow(const MenuCommands& commands, const KitEnvironment& kit, bool demoFeed, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The slot of a section's screen (the trends slot sits in a padded scroll area).
    ScreenSlot& section(SidebarItem item) const;
    // Runs `build` once, when the section first comes on screen (at once when it is on screen
    // now), so a section never opened costs nothing.
    void setSectionBuilder(SidebarItem item, SectionBuilder build);
    // The slot of the pushed session's detail; the factory fills it at every push.
    ScreenSlot& sessionDetail() const { return *m_sessionDetail; }
    void setSessionDetailFactory(SessionDetailFactory factory);

    // The section on screen; none shows Today's screen with no row chosen. Setting it leaves
    // the path alone.
    std::optional<SidebarItem> selection() const { return m_selection; }
    void setSelection(std::optional<SidebarItem> item);
    // What choosing in the sidebar does: shows the section and empties the path, so any pushed
    // session goes, even when the section was already on screen.
    void setSidebarSelection(std::optional<SidebarItem> item);

    // The navigation path: the identifiers of the pushed sessions, the last one on screen.
    const QList<QUuid>& sessionPath() const { return m_sessionPath; }
    void setSessionPath(const QList<QUuid>& path);
    void pushSession(const QUuid& id);
    // The back control: drops the last session; nothing when the path is empty.
    void popSession();
    QAction* backAction() const { return m_back; }

    // The banner's text, or none to hide it.
    void setStoreWarning(const std::optional<QString>& warning);
    StorageBanner& banner() const { return *m_banner; }

    // Puts `item` into the toolbar for as long as `section` is on screen and nothing is pushed.
    // The window takes it over.
    void addToolbarItem(SidebarItem section, QWidget* item);
    // Puts `item` at the trailing end of the toolbar in every section and under a pushed
    // session (the label button that stands in for a missing tray goes there).
    void addWindowToolbarItem(QWidget* item);
    // The toolbar's title while the section is on screen and nothing is pushed ("Trends").
    void setNavigationTitle(SidebarItem section, const QString& title);
    QString navigationTitle() const;

    // The title area while the pushed session's screen is on screen: its title over a subtitle.
    // The screen the factory made sets them; every push and pop clears them.
    void setSessionHeading(const QString& title, const QString& subtitle);
    QString navigationSubtitle() const;

    // Follows the container for as long as both exist: the banner shows its store warning, and
    // its pending sidebar item is applied when the window is shown and whenever it changes.
    void follow(AppContainer& container);
    // Takes the container's pending sidebar item, if any: clears it and the history's
    // selection, shows the section, and for History pushes the one selected session (nothing
    // when none or several were selected).
    void applyPendingSidebarItem();

    // Shows and raises the window.
    void present();

Q_SIGNALS:
    void selectionChanged();
    void sessionPathChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeDetail();
    QWidget* makeSectionPage(SidebarItem item);
    void makeToolbar();
    void showCurrentPage();
    void buildSection(SidebarItem item);
    void showHeading(const QString& title, const QString& subtitle);
    void retireSessionDetail();
    void updateSymbols();

    const MenuCommands& m_commands;
    const KitEnvironment& m_kit;
    QSplitter* m_splitter = nullptr;
    MainSidebar* m_sidebar = nullptr;
    StorageBanner* m_banner = nullptr;
    QStackedWidget* m_pages = nullptr;
    QStackedWidget* m_sections = nullptr;
    std::array<ScreenSlot*, sidebarItemCount> m_sectionSlots{};
    ScreenSlot* m_sessionDetail = nullptr;
    SessionDetailFactory m_sessionDetailFactory;
    std::array<SectionBuilder, sidebarItemCount> m_sectionBuilders{};
    std::optional<QUuid> m_shownSession;

    QToolBar* m_toolbar = nullptr;
    QAction* m_back = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QAction* m_titleAction = nullptr;
    QString m_sessionTitle;
    QString m_sessionSubtitle;
    std::array<QString, sidebarItemCount> m_navigationTitles{};
    std::array<QWidget*, sidebarItemCount> m_sectionItems{};
    std::array<QAction*, sidebarItemCount> m_sectionItemActions{};
    QWidget* m_windowItems = nullptr;

    std::optional<SidebarItem> m_selection = SidebarItem::today;
    QList<QUuid> m_sessionPath;
    QPointer<AppContainer> m_container;
};

} // namespace stelvane
