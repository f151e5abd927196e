/*
 * Adds pictures of whole scenes to the gallery's list: the empty session summary, the File and
 * tray menus, and the main window in its sections and under its warnings. Menus and windows are
 * filled by the same MenuCommands calls in a fresh instance per picture. The warning texts come
 * from storeWarning and recoveryNotice while the entries are being added, so a paint function
 * receives finished text and only hands it to the window. The two notice helpers in the middle lie
 * outside the unnamed namespace, so other gallery code can call them if it declares them.
 */
#include "app/foundation/Calendar.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/SessionSummaryScene.h"
#include "app/shell/StoreWarning.h"
#include "app/ui_kit/ContentUnavailableView.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimeZone>

namespace stelvane {

namespace {

using gallery::drawWidget;

GalleryEntry summaryEmptySheet()
{
    return GalleryEntry{
        .component = QStringLiteral("scenes"),
        .state = QStringLiteral("summary-empty"),
        .size = SessionSummaryScene::emptyStateSize,
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                // Drawn at the same size as the sheet, so the content fills it with no border.
                ContentUnavailableView empty(scene.kit, SessionSummaryScene::emptyStateContent());
                drawWidget(painter, scene, empty, QRect(QPoint(0, 0), SessionSummaryScene::emptyStateSize));
            },
    };
}

// The main window's menu bar with the File menu dropped below it, as the user sees it open.
GalleryEntry fileMenuSheet(bool monitoring)
{
    constexpr int width = 300;
    return GalleryEntry{
        .component = QStringLiteral("scenes"),
        .state = monitoring ? QStringLiteral("menu-file-monitoring") : QStringLiteral("menu-file-idle"),
        .size = QSize(width, 130),
        .paint =
            [monitoring](QPainter& painter, const GalleryScene& scene) {
                // A new command set for each picture, so the monitoring state of one cannot reach
                // the other. It is created before the bar it fills and therefore outlives it.
                MenuCommands commands({});
                // Set before the menus are filled, so the File menu is built and measured in the
                // state the sheet is named after.
                commands.setMonitoring(monitoring);
                QMenuBar bar;
                commands.populateMenuBar(bar);
                bar.setPalette(scene.palette);
                const int barHeight = bar.sizeHint().height();
                drawWidget(painter, scene, bar, QRect(0, 0, width, barHeight));
                // Found by object name, so populateMenuBar and this line have to agree on it.
                auto* file = bar.findChild<QMenu*>(QStringLiteral("fileMenu"));
                // The menu's top edge sits exactly at the bar's height, as if dropped from it, and
                // 4 in from the left. Its size is its own hint, so bar and menu together have to
                // fit the sheet's 130.
                drawWidget(painter, scene, *file, QRect(QPoint(4, barHeight), file->sizeHint()));
            },
    };
}

GalleryEntry trayMenuSheet()
{
    // Sized to the menu as the style draws it.
    MenuCommands measuredCommands({});
    QMenu measured;
    // This menu is never drawn. The entry needs its size now, before any painting, and the paint
    // function later fills another menu the same way, so that both give the same hint.
    measuredCommands.populateTrayMenu(measured);
    // The extra 24 each way is a border of 12 on every side: the menu is drawn at (12, 12),
    // leaving 12 to the right and below.
    return GalleryEntry{
        .component = QStringLiteral("scenes"),
        .state = QStringLiteral("tray-menu"),
        .size = measured.sizeHint() + QSize(24, 24),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                MenuCommands commands({});
                QMenu menu;
                commands.populateTrayMenu(menu);
                drawWidget(painter, scene, menu, QRect(QPoint(12, 12), menu.sizeHint()));
            },
    };
}

// The main window at its first size, on one section, perhaps with a session pushed and the
// store's warning across the top.
struct MainWindowState {
    QString state;
    // The defaults describe the plain window, so a state names only what differs from it: the
    // today section, nothing pushed, no warning.
    SidebarItem section = SidebarItem::today;
    bool pushed = false;
    // The finished text for the top of the window; none means there is no warning to show.
    std::optional<QString> warning = {};
};

GalleryEntry mainWindowSheet(const MainWindowState& shown)
{
    return GalleryEntry{
        .component = QStringLiteral("scenes"),
        .state = shown.state,
        .size = MainWindow::defaultWindowSize,
        .paint =
            [shown](QPainter& painter, const GalleryScene& scene) {
                // Created before the window, which is built on these commands, so that they are
                // still there when the window is destroyed.
                MenuCommands commands({});
                MainWindow window(commands, scene.kit, false);
                // The section comes before the push, so the session is pushed with its own section
                // already selected.
                window.setSelection(shown.section);
                if (shown.pushed) {
                    // A fixed identifier, not a random one, so that repeated runs push the same
                    // session.
                    window.pushSession(QUuid(QStringLiteral("{6f1c2a56-1e0b-4a7e-9a51-3b7c0d2e8f41}")));
                }
                // Called for every state, also with none, so the window is told about the warning
                // in the same way each time.
                window.setStoreWarning(shown.warning);
                drawWidget(painter, scene, window, QRect(QPoint(0, 0), MainWindow::defaultWindowSize));
            },
    };
}

} // namespace

// What the start tells after a run that died mid-session, with `unsaved` failed saves beside it.
std::optional<QString> recoveredNotice(qsizetype unsaved)
{
    // Zone, first weekday and locale are fixed instead of taken from the machine, so the wording
    // of the notice does not depend on where the gallery runs.
    const Calendar calendar(
        QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("en_US")));
    // Only the end date of the session is filled in; its other fields keep their defaults. With
    // `unsaved` at 0 the notice is about that session alone, with 2 it also has two unsaved
    // sessions to account for.
    return recoveryNotice(
        {.running = PostureSession{.endDate = Date{740'000'000.0}}, .unsavedCount = unsaved}, calendar);
}

// What the start tells of a record it could not use: a damaged one kept aside, or a newer
// version's left for it.
std::optional<QString> unusableRecordNotice(RunningSessionRecord::Unusable::Reason reason)
{
    // Only a damaged record is moved, so only that reason comes with a path. The path is sample
    // text for the notice; no file is touched here.
    const bool damaged = reason == RunningSessionRecord::Unusable::Reason::damaged;
    return recoveryNotice(
        {.unusable = reason,
            .keptAsidePath = damaged ? QStringLiteral("/home/ada/.local/share/global.orrowin.stelvane."
                                                      "mac/Stelvane.store.session.damaged-20250314-092653")
                                     : QString()},
        Calendar(QTimeZone(QByteArrayLiteral("UTC")), Qt::Monday, QLocale(QStringLiteral("en_US"))));
}

void addSceneEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(summaryEmptySheet());
    entries.push_back(fileMenuSheet(false));
    entries.push_back(fileMenuSheet(true));
    entries.push_back(trayMenuSheet());
    // Shared by the three states in which saving the settings fails, so they all tell of the same
    // cause.
    const Defaults::WriteFailure fullDisk{.cause = Defaults::WriteFailure::Cause::noSpace};
    // States are listed from plain sections to single warnings and then to combinations, which
    // show how several problems at once are put into one text. The name becomes the entry's state,
    // so it has to be unique within the component.
    const MainWindowState mainStates[] = {
        {.state = QStringLiteral("main-today")},
        {.state = QStringLiteral("main-history-pushed"), .section = SidebarItem::history, .pushed = true},
        {.state = QStringLiteral("main-trends"), .section = SidebarItem::trends},
        {.state = QStringLiteral("main-banner-temporary"), .warning = storeWarning({.historyIsTemporary = true})},
        {.state = QStringLiteral("main-banner-save-failed"), .warning = storeWarning({.historySaveFailed = true})},
        // Both history problems at once: the temporary store's text wins.
        {.state = QStringLiteral("main-banner-both"),
            .warning = storeWarning({.historyIsTemporary = true, .historySaveFailed = true})},
        {.state = QStringLiteral("main-banner-settings-failed"),
            .warning = storeWarning({.settingsSaveFailure = fullDisk})},
        {.state = QStringLiteral("main-banner-history-and-settings-failed"),
            .warning = storeWarning({.historySaveFailed = true, .settingsSaveFailure = fullDisk})},
        {.state = QStringLiteral("main-banner-temporary-and-settings-failed"),
            .warning = storeWarning({.historyIsTemporary = true, .settingsSaveFailure = fullDisk})},
        {.state = QStringLiteral("main-banner-recovered"), .warning = recoveredNotice(0)},
        // A full disk under a failed save and the running session.
        {.state = QStringLiteral("main-banner-session-not-kept"),
            .warning = storeWarning({.historySaveFailed = true,
                .sessionKeepingFailure
                = RunningSessionRecord::WriteFailure{.description = QStringLiteral("No space left on device"),
                    .diskFull = true}})},
        // A failed save, then a died session and two unsaved ones that came back.
        {.state = QStringLiteral("main-banner-recovered-and-save-failed"),
            .warning = storeWarning({.historySaveFailed = true, .recoveryNotice = recoveredNotice(2)})},
        {.state = QStringLiteral("main-banner-record-set-aside"),
            .warning = unusableRecordNotice(RunningSessionRecord::Unusable::Reason::damaged)},
        {.state = QStringLiteral("main-banner-record-later-version"),
            .warning = unusableRecordNotice(RunningSessionRecord::Unusable::Reason::laterVersion)},
        // The longest text: settings that could not be read, with where the old file went.
        {.state = QStringLiteral("main-banner-settings-unreadable"),
            .warning = storeWarning({.settingsUnreadable = true,
                .settingsKeptAsidePath
                = QStringLiteral("/home/ada/.config/global.orrowin.stelvane.mac.conf.unreadable-20250314-092653")})},
    };
    for (const MainWindowState& shown : mainStates) {
        // The paint function keeps its own copy of the state, so it does not depend on this local
        // array after the function has returned.
        entries.push_back(mainWindowSheet(shown));
    }
}

} // namespace stelvane
