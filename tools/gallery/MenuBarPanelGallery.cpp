/*
 * Builds the gallery sheets of the menu bar panel by driving a simulated world into a situation
 * and drawing the real panel from it. A sheet pairs a prepare step, which runs before the panel
 * exists, with an optional opened step, which acts on the panel once it is shown. The paint
 * callback creates the world, runs these steps in that order, settles layout and transitions, and
 * only then reads the panel's size and draws it. Because the world is local to the callback, one
 * sheet's sessions and warnings cannot reach another.
 */
#include "app/screens/monitoring/MenuBarBreakCard.h"
#include "app/screens/monitoring/MenuBarPanelView.h"
#include "app/shell/StoreWarning.h"
#include "app/ui_kit/GuidedStretchView.h"
#include "app/ui_kit/PanelFade.h"
#include "app/ui_kit/PostureGauge.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/ScoreRing.h"
#include "app/ui_kit/TextButton.h"
#include "shared/Color.h"
#include "tests/screens/PanelWorld.h"
#include "tests/update/UpdateStage.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include <functional>

namespace stelvane {

namespace {

using test::PanelWorld;

// Free space around the panel on the sheet. It is counted twice in the sheet's width and once as
// the panel's offset, so the panel sits 16 in from the left, right and top.
constexpr int margin = 16;

// Calibrated with a headset connected. The sheets for a missing tracker or a busy port leave out
// one or both of these steps.
void ready(PanelWorld& world)
{
    world.calibrate();
    world.connectHeadset();
}

// Monitoring for only ten seconds, the situation the sheet without a score shows.
void monitoringAtTen(PanelWorld& world)
{
    world.startMonitoring();
    world.hold(10);
}

// The head `radians` down until the session reaches `state`.
void holdUntil(PanelWorld& world, double radians, PostureState state)
{
    // The state is tested before each step, so nothing is held if it is already reached, and the
    // loop stops within half a second of the change, before a brief state can pass. After 400
    // steps, or 200 s, it gives up without reporting it, and the sheet then shows whatever state
    // the session is in.
    for (int i = 0; i < 400 && world.session->postureState() != state; ++i) {
        world.hold(0.5, radians);
    }
}

// Holds the default position for 30 s first, then tilts 0.6 radians until the session itself turns
// bad. The state is reached through the session's own rules and not set from outside.
void bad(PanelWorld& world)
{
    world.startMonitoring();
    world.hold(30);
    holdUntil(world, 0.6, PostureState::bad);
}

void recovering(PanelWorld& world)
{
    bad(world);
    // Recovering is reached by raising the head from a bad state, so bad has to run first. The
    // loop ends as soon as the state appears, which leaves the session in it for the drawing.
    holdUntil(world, 0.0, PostureState::recovering);
}

void paused(PanelWorld& world)
{
    world.startMonitoring();
    world.hold(40);
    world.session->pause(SessionPauseReason::user);
    PanelWorld::settle();
}

void snoozed(PanelWorld& world)
{
    world.startMonitoring();
    world.hold(40);
    // The time comes from the world's scheduler, the clock the simulated session runs on, and not
    // from the system clock.
    world.snooze->snooze(SnoozeController::Duration::oneHour, world.scheduler.now());
    PanelWorld::settle();
}

void breakDue(PanelWorld& world)
{
    world.startMonitoring();
    world.holdUntilBreakDue();
}

// Goes through the due break before starting one, so the panel meets the same sequence of states
// as in use.
void onBreak(PanelWorld& world)
{
    breakDue(world);
    world.session->startBreak();
    // 20 s into the stretch.
    world.hold(20);
}

// Sessions on Tuesday and today, none on Wednesday: the rest day keeps the streak.
void graceDay(PanelWorld& world)
{
    ready(world);
    world.store({PanelWorld::stored(PanelWorld::berlinAt(18, 9), 40, 0.82),
        PanelWorld::stored(PanelWorld::berlinAt(20, 9), 35, 0.74)});
}

// What a state does once the panel is open.
using Opened = std::function<void(PanelWorld&, MenuBarPanelView&)>;

// Runs on an open panel that was already showing the break, so the sheet shows the change from
// break to acknowledgement. It acts on the world directly; the popup sheet reaches the end of a
// break by pressing the button instead.
void breakTaken(PanelWorld& world, MenuBarPanelView& panel)
{
    static_cast<void>(panel);
    world.session->endBreak();
    world.acknowledgement.acknowledge(world.scheduler.now());
    PanelWorld::settle();
}

void temporaryStoreWarning(PanelWorld&, MenuBarPanelView& panel)
{
    panel.setStoreWarning(storeWarning({.historyIsTemporary = true}));
}

// Shared by the two settings warnings, so the sheet with one problem and the sheet with two
// describe the same failure.
const Defaults::WriteFailure fullDisk{.cause = Defaults::WriteFailure::Cause::noSpace};

void settingsStoreWarning(PanelWorld&, MenuBarPanelView& panel)
{
    panel.setStoreWarning(storeWarning({.settingsSaveFailure = fullDisk}));
}

// Passes both problems in one call, so storeWarning decides how they are combined into the single
// warning the panel takes.
void temporaryAndSettingsStoreWarning(PanelWorld&, MenuBarPanelView& panel)
{
    panel.setStoreWarning(storeWarning({.historyIsTemporary = true, .settingsSaveFailure = fullDisk}));
}

// The longest warning: settings that could not be read, with where the old file went.
void unreadableSettingsWarning(PanelWorld&, MenuBarPanelView& panel)
{
    panel.setStoreWarning(storeWarning({.settingsUnreadable = true,
        .settingsKeptAsidePath
        = QStringLiteral("/home/ada/.config/global.orrowin.stelvane.mac.conf.unreadable-20250314-092653")}));
}

// A run that died mid-session came back, beside a failed save.
void recoveredStoreWarning(PanelWorld& world, MenuBarPanelView& panel)
{
    // The lost session ended 3600 s, one hour, before the world's current time, and the notice is
    // given the world's calendar too, so its wording does not depend on the day the gallery is
    // run.
    const auto notice = recoveryNotice(
        {.running = PostureSession{.endDate = world.scheduler.now().addingSeconds(-3600.0)}, .unsavedCount = 1},
        world.calendars.current());
    panel.setStoreWarning(storeWarning({.historySaveFailed = true, .recoveryNotice = notice}));
}

// A record the start could not read, kept aside under its own name.
void recordSetAsideWarning(PanelWorld& world, MenuBarPanelView& panel)
{
    // The notice goes to the panel directly here, without passing through storeWarning, because no
    // other storage problem accompanies it.
    panel.setStoreWarning(recoveryNotice({.unusable = RunningSessionRecord::Unusable::Reason::damaged,
                                             .keptAsidePath = QStringLiteral("/home/ada/.local/share/global.orrowin."
                                                                             "stelvane.mac/Stelvane.store.session."
                                                                             "damaged-20250314-092653")},
        world.calendars.current()));
}

// A session running on a full disk after the history's save failed: neither is kept.
void sessionNotKeptWarning(PanelWorld&, MenuBarPanelView& panel)
{
    panel.setStoreWarning(storeWarning({.historySaveFailed = true,
        .sessionKeepingFailure = RunningSessionRecord::WriteFailure{
            .description = QStringLiteral("No space left on device"), .diskFull = true}}));
}

// Lets the panel's changes land and ends its transitions.
void settlePanel(MenuBarPanelView& panel)
{
    // The order matters: pending changes land first, then the layout requests are delivered to all
    // receivers so that sizes are final, and the transitions are ended last. A caller that reads
    // the panel's size earlier may get the one from before the change.
    PanelWorld::settle();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    panel.scoreRing().finishTransition();
    panel.gauge().finishTransition();
    panel.monitoringButton().finishTransition();
    // The stretch view is null when the break card has none, so this step is skipped for such
    // panels.
    if (GuidedStretchView* stretch = panel.breakCard().stretchView()) {
        stretch->finishTransition();
    }
}

// Done pressed on a break in a popup holding the panel through a slot, as the tray holds it,
// drawn at the popup's own size: it ends where the panel ends, with no band under it.
GalleryEntry doneInPopupSheet()
{
    return GalleryEntry{
        .component = QStringLiteral("menubar-panel"),
        .state = QStringLiteral("break-taken-popup"),
        .size = QSize(MenuBarPanelView::panelWidth + 2 * margin, 404),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                PanelWorld world;
                // Set before the panel is made, so the panel is built with reduced motion already
                // on.
                world.kit.reduceMotion().setOn(true);
                onBreak(world);
                // Declared after the world and therefore destroyed before it. The panel lives
                // inside the popup and is held only by a plain pointer, so it also goes while the
                // world still exists.
                QWidget popup;
                // Has to be set before show. The popup then goes through showing and layout
                // without a window appearing on the desktop.
                popup.setAttribute(Qt::WA_DontShowOnScreen);
                popup.setPalette(scene.palette);
                MenuBarPanelView* panel = world.makePanelIn(popup);
                popup.adjustSize();
                popup.show();
                // Settles the open break first, so the card is up to date before its button is
                // looked up and pressed.
                settlePanel(*panel);
                // The lookup can give null, and then nothing is pressed and the sheet shows the
                // running break.
                if (TextButton* done = panel->breakCard().button(BreakCardAction::done)) {
                    done->click();
                }
                // The click changes the panel's content, so it is settled again before
                // popup.size() is read. The sheet depends on that second size.
                settlePanel(*panel);
                const QRect placed(QPoint(margin, margin), popup.size());
                gallery::drawWidget(painter, scene, popup, placed);
                // The popup's edge, so that any room left under the panel shows.
                painter.setPen(Color::separator.resolved(scene.scheme));
                // A one pixel outline of a rectangle reaches one pixel past its width and height.
                // For a popup at 16 that is 300 wide, the adjusted rectangle puts the lines at 15
                // and 316, just outside the popup's pixels 16 to 315.
                painter.drawRect(placed.adjusted(-1, -1, 0, 0));
            },
    };
}

// The panel as the popup shows it, with the snooze menu open beside it when asked.
GalleryEntry panelSheet(const QString& state, std::function<void(PanelWorld&)> prepare, int height, Opened opened = {},
    bool screenshots = false, bool menuOpen = false, std::optional<test::UpdateStage::Release> offer = std::nullopt)
{
    // Extra width on the right for the open menu, added only when one is drawn.
    const int menuWidth = menuOpen ? 200 : 0;
    return GalleryEntry{
        .component = QStringLiteral("menubar-panel"),
        .state = state,
        .size = QSize(MenuBarPanelView::panelWidth + 2 * margin + menuWidth, height),
        .paint =
            [prepare, opened, screenshots, menuOpen, offer](QPainter& painter, const GalleryScene& scene) {
                // A new world for each painting, so painting the entry again starts from the same
                // point. The steps and flags are captured by value because the callback outlives
                // the call that made it.
                PanelWorld world;
                world.kit.reduceMotion().setOn(true);
                // Outlives the panel, which is declared later and destroyed first, so the checker
                // the world points to stays valid for as long as the panel exists.
                test::UpdateStage updates;
                if (offer) {
                    updates.offer(*offer);
                    world.updates = &updates.checker();
                }
                // An empty function is allowed and means a fresh install. Calling one without this
                // test would throw.
                if (prepare) {
                    prepare(world);
                }
                // The demonstration state is applied on top of a ready world, in place of a
                // session that has been run.
                if (screenshots) {
                    ready(world);
                    world.session->applyScreenshotState();
                    PanelWorld::settle();
                }
                // Made only after the world is prepared, so the panel opens in that situation.
                std::unique_ptr<MenuBarPanelView> panel = world.makePanel();
                panel->setAttribute(Qt::WA_DontShowOnScreen);
                panel->setPalette(scene.palette);
                panel->show();
                if (opened) {
                    opened(world, *panel);
                }
                settlePanel(*panel);
                // Read after settling, because the opened step may have changed the panel's
                // height.
                const QRect area(QPoint(margin, margin), panel->size());
                gallery::drawWidget(painter, scene, *panel, area);
                if (menuOpen) {
                    QMenu& menu = panel->snoozeMenu();
                    menu.setPalette(scene.palette);
                    // Polishing applies the style first, so the size worked out next already
                    // includes its fonts and padding.
                    menu.ensurePolished();
                    menu.adjustSize();
                    const QToolButton& button = panel->snoozeButton();
                    // The menu is drawn by hand and never popped up, so its place is worked out
                    // here: from the button to the panel, then to the sheet. A button 40 by 24 at
                    // (20, 300) in the panel gives (20, 324), and the menu starts at (16 + 20 +
                    // 20, 16 + 324 + 2) = (56, 342).
                    const QPoint below = button.mapTo(panel.get(), QPoint(0, button.height()));
                    const QPoint at = area.topLeft() + below + QPoint(button.width() / 2, 2);
                    gallery::drawWidget(painter, scene, menu, QRect(at, menu.sizeHint()));
                }
            },
    };
}

} // namespace

// The last number in most calls is the sheet's height, chosen by hand because the panel does not
// exist yet when the entry is made. If the panel grows, the height has to be raised here to keep
// it within the sheet.
void addMenuBarPanelEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(panelSheet(QStringLiteral("fresh-install"), {}, 400));
    entries.push_back(panelSheet(QStringLiteral("ready"), ready, 400));
    entries.push_back(panelSheet(QStringLiteral("no-tracker"), [](PanelWorld& world) { world.calibrate(); }, 400));
    entries.push_back(panelSheet(
        QStringLiteral("tracker-port-busy"),
        [](PanelWorld& world) {
            world.calibrate();
            world.holdTrackerPort();
        },
        400));
    entries.push_back(panelSheet(
        QStringLiteral("fresh-install-tracker-port-busy"), [](PanelWorld& world) { world.holdTrackerPort(); }, 400));
    entries.push_back(panelSheet(QStringLiteral("monitoring-no-score"), monitoringAtTen, 440));
    // The prepare step is empty because the screenshots flag makes the world ready by itself.
    entries.push_back(panelSheet(QStringLiteral("monitoring-demonstration"), {}, 440, {}, true));
    entries.push_back(panelSheet(QStringLiteral("bad"), bad, 440));
    entries.push_back(panelSheet(QStringLiteral("recovering"), recovering, 440));
    entries.push_back(panelSheet(QStringLiteral("paused"), paused, 440));
    entries.push_back(panelSheet(QStringLiteral("snoozed-menu-open"), snoozed, 500, {}, false, true));
    entries.push_back(panelSheet(QStringLiteral("break-due"), breakDue, 520));
    entries.push_back(panelSheet(QStringLiteral("on-break"), onBreak, 620));
    // Prepared like the on-break sheet; the difference comes from the opened step, which ends the
    // break while the panel is showing.
    entries.push_back(panelSheet(QStringLiteral("break-taken"), onBreak, 460, breakTaken));
    entries.push_back(doneInPopupSheet());
    entries.push_back(panelSheet(QStringLiteral("store-warning"), {}, 440, temporaryStoreWarning));
    entries.push_back(panelSheet(QStringLiteral("store-warning-settings"), {}, 440, settingsStoreWarning));
    entries.push_back(
        panelSheet(QStringLiteral("store-warning-temporary-and-settings"), {}, 460, temporaryAndSettingsStoreWarning));
    entries.push_back(panelSheet(QStringLiteral("store-warning-recovered"), {}, 450, recoveredStoreWarning));
    entries.push_back(
        panelSheet(QStringLiteral("store-warning-session-not-kept"), monitoringAtTen, 470, sessionNotKeptWarning));
    entries.push_back(
        panelSheet(QStringLiteral("store-warning-settings-unreadable"), {}, 500, unreadableSettingsWarning));
    entries.push_back(panelSheet(QStringLiteral("store-warning-record-set-aside"), {}, 480, recordSetAsideWarning));
    entries.push_back(panelSheet(QStringLiteral("grace-day-streak"), graceDay, 400));
    entries.push_back(panelSheet(QStringLiteral("update-available"), ready, 450, {}, false, false,
        test::UpdateStage::Release{.notes = QStringLiteral("Gentler cues for long sessions.")}));
}

} // namespace stelvane
