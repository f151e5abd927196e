/*
 * Paints the history list screen with its toolbar, and the menus and message boxes that belong
 * over it. A paint call builds a temporary store with a stopped clock, puts the view and toolbar
 * into an off-screen frame, brings about one state by an event, a focus change or a call on the
 * model, and draws the frame once events are processed. Menus and boxes are windows of their own,
 * so they are drawn afterwards on top. Alerts reach the picture through a presenter that keeps
 * them instead of opening them.
 */
#include "app/foundation/CalendarSource.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistoryDayList.h"
#include "app/screens/history/HistoryToolbar.h"
#include "app/screens/history/HistoryView.h"
#include "app/shell/MainWindow.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/ui_kit/FilePanel.h"
#include "app/ui_kit/MessageBoxDialogs.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHoverEvent>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace stelvane {

namespace {

// Answers as if the user had cancelled, so no file panel can open and block the rendering.
class NoFilePanel final : public FilePanel {
public:
    std::optional<QString> chooseSaveLocation(QWidget*, const Request&) override { return std::nullopt; }
    std::optional<QString> chooseFileToOpen(QWidget*, const Request&) override { return std::nullopt; }
};

// Keeps the last alert the screen showed, to be drawn over it.
class KeptDialogs final : public DialogPresenting {
public:
    // The question is dropped and its answer is never called. The delete pictures therefore build
    // their confirmation box themselves.
    void confirm(QWidget*, const Confirmation&, Answer) override { }
    // The returned function clears the kept alert and captures `this`, so the presenter must
    // outlive whoever holds it. In the paint function it is declared before the frame and so
    // destroyed after it.
    Withdraw alert(QWidget*, const Alert& shown, std::function<void()>) override
    {
        kept = shown;
        return [this] { kept.reset(); };
    }

    std::optional<Alert> kept;
};

// `empty` and `emptyMenu` run on a store without sessions, the others on the sample history.
// `list` and `empty` need no further step after the frame is shown.
enum class Shown {
    empty,
    emptyMenu,
    list,
    menu,
    hovered,
    focusedRow,
    importing,
    imported,
    nothingNew,
    failed,
    deleteHere,
    deleteEverywhere
};

// Sessions over today and yesterday (20 and 19 June 2024 in Berlin) in a temporary store;
// imports never get past reading.
struct ScreenHistory {
    // The initialisers use `clock` and `calendars`, which works because members are initialised in
    // the order of their declaration, and both stand before the container and the history.
    explicit ScreenHistory(bool withSessions)
        : container(ModelContainer::open(ModelConfiguration::temporary()).value())
        , history(container->mainContext(), clock, calendars.current())
    {
        if (withSessions) {
            // Start times count back from the clock's noon on 20 June: 1 hour gives 11:00 and 4
            // hours 08:00 that day, while 26 hours give 10:00 and 30 hours 06:00 on the 19th.
            struct Made {
                double hoursAgo;
                double minutes;
                double poorShare;
                qint64 nudges;
                double load;
            };
            QList<PostureSession> sessions;
            for (const Made& made : {Made{1, 42, 0.08, 1, 6.1}, Made{4, 25, 0.3, 4, 9.8}, Made{26, 55, 0.5, 9, 13.2},
                     Made{30, 12, 0, 0, 5.2}}) {
                const Date start = clock.now().addingSeconds(-3600.0 * made.hoursAgo);
                const double seconds = made.minutes * 60;
                // The two durations share out the whole length: 55 minutes at a poor share of 0.5
                // are 1650 seconds each, and a share of 0 leaves no poor time.
                sessions.append(PostureSession{.startDate = start,
                    .endDate = start.addingSeconds(seconds),
                    .goodPostureDuration = seconds * (1 - made.poorShare),
                    .poorPostureDuration = seconds * made.poorShare,
                    .warningCount = made.nudges,
                    .averageNeckLoadKg = made.load});
            }
            // Stops the program, since going on would produce a picture of an empty list under the
            // name of a filled one.
            if (!history.insertSessions(sessions)) {
                qFatal("gallery: the sample history could not be stored");
            }
        }
        // Background work is discarded, not run. An import that has been started thus gets no
        // result, and the importing state holds still for the picture.
        model = std::make_unique<HistoryViewModel>(HistoryViewModel::Sources{.history = history,
            .clock = clock,
            .calendars = calendars,
            .runInBackground = [](const std::function<void()>&) { }});
    }

    CalendarSource calendars{
        Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("en_US"))), {}};
    // The time stands still unless the scheduler is advanced, so "today" is the same day in every
    // run.
    VirtualScheduler clock{
        Date::fromDateTime(QDateTime(QDate(2024, 6, 20), QTime(12, 0), QTimeZone(QByteArrayLiteral("Europe/Berlin"))))};
    // Must stay above `history`, which is built on its main context: this order creates the
    // container first and destroys it last.
    std::unique_ptr<ModelContainer> container;
    HistoryStore history;
    std::unique_ptr<HistoryViewModel> model;
};

// Draws a message box centred over the sheet, 80 points from the top. A box 300 wide on a sheet of
// 940 starts at (940 - 300) / 2 = 320.
void drawBox(QPainter& painter, const GalleryScene& scene, QMessageBox& box, QSize size)
{
    box.setPalette(scene.palette);
    const QRect boxRect(QPoint((size.width() - box.sizeHint().width()) / 2, 80), box.sizeHint());
    // The box would have its own window background, so the window colour is laid under it to cover
    // the screen already drawn there.
    painter.fillRect(boxRect, scene.palette.window());
    gallery::drawWidget(painter, scene, box, boxRect);
    painter.setPen(scene.palette.mid().color());
    // An outline drawn with a one-point pen reaches one point past the rectangle's width and
    // height. Taking one off keeps the border within the box.
    painter.drawRect(boxRect.adjusted(0, 0, -1, -1));
}

GalleryEntry screenSheet(const QString& state, Shown shown, QSize size = QSize(940, 520))
{
    return GalleryEntry{
        .component = QStringLiteral("history-list"),
        .state = state,
        .size = size,
        .paint =
            [shown, size](QPainter& painter, const GalleryScene& scene) {
                // World, files and dialogs come before the frame on the stack, so the widgets that
                // use them are destroyed first.
                ScreenHistory world(shown != Shown::empty && shown != Shown::emptyMenu);
                NoFilePanel files;
                KeptDialogs dialogs;
                QWidget frame;
                frame.setAttribute(Qt::WA_DontShowOnScreen);
                frame.setPalette(scene.palette);
                // Has no parent yet. Adding it to the frame's layout makes it the frame's child,
                // and the frame deletes it.
                auto* view = new HistoryView(scene.kit, *world.model, HeadMotionOrigin::tracker(4242));
                HistoryToolbar* toolbar = view->makeToolbar(dialogs, files);
                auto* layout = new QVBoxLayout(&frame);
                layout->setContentsMargins(0, 8, 8, 0);
                layout->addWidget(toolbar, 0, Qt::AlignRight);
                // The stretch of 1 gives the view all the height the toolbar leaves.
                layout->addWidget(view, 1);
                frame.resize(size);
                frame.show();
                if (shown == Shown::hovered) {
                    HistoryDayList& list = view->dayList();
                    // The row's rectangle is known only once the list is laid out, so this has to
                    // follow show().
                    const QPointF at = list.visualRect(list.model()->index(2, 0)).center();
                    // The previous position (-1, -1) lies outside the list, which makes this an
                    // entry from outside. It goes to the viewport, the widget in which an item
                    // view receives its mouse and hover events.
                    QHoverEvent hover(QEvent::HoverEnter, at, list.viewport()->mapToGlobal(at), QPointF(-1, -1));
                    QCoreApplication::sendEvent(list.viewport(), &hover);
                } else if (shown == Shown::focusedRow) {
                    // Tabbed into, then down to yesterday's first session.
                    QApplication::setActiveWindow(&frame);
                    HistoryDayList& list = view->dayList();
                    // A widget gets the keyboard focus only within the active window, hence the
                    // activation before it. The tab reason marks the focus as coming from the
                    // keyboard.
                    list.setFocus(Qt::TabFocusReason);
                    list.setCurrentIndex(list.model()->index(4, 0));
                } else if (shown == Shown::importing) {
                    // The path need not exist, as the file is not read.
                    world.model->importBackup(QStringLiteral("/nowhere/backup.stelvanebackup"));
                } else if (shown == Shown::imported) {
                    // The result is set on the model directly, without an import. The alert it
                    // leads to ends up in `dialogs.kept`.
                    world.model->setTransferResult(HistoryTransferResult::imported(
                        {.imported = 4, .duplicates = 0, .conflicts = 0, .issues = {}}));
                } else if (shown == Shown::nothingNew) {
                    world.model->setTransferResult(HistoryTransferResult::imported(
                        {.imported = 0, .duplicates = 4, .conflicts = 0, .issues = {}}));
                } else if (shown == Shown::failed) {
                    world.model->setTransferResult(HistoryTransferResult::failed(
                        SessionBackupError::unreadableFile(QStringLiteral("No such file or directory."))));
                }
                // Gives posted events their turn before the frame is drawn and before `kept` is
                // looked at.
                QCoreApplication::processEvents();
                gallery::drawWidget(painter, scene, frame, QRect(QPoint(0, 0), size));
                if (dialogs.kept) {
                    // The box is the frame's child but is deleted here, before the frame. That is
                    // sound in Qt: a deleted child removes itself from its parent.
                    std::unique_ptr<QMessageBox> box(MessageBoxDialogs::makeAlertBox(&frame, *dialogs.kept));
                    drawBox(painter, scene, *box, size);
                }
                if (shown == Shown::menu || shown == Shown::emptyMenu) {
                    // The menu as it drops below its button.
                    QToolButton& button = toolbar->backupMenuButton();
                    QMenu& menu = *button.menu();
                    menu.setPalette(scene.palette);
                    // Applies the style before the size is asked for, since fonts and margins from
                    // the style count towards the size hint.
                    menu.ensurePolished();
                    // The button's lower left corner in the frame's coordinates. These are also
                    // the picture's, as the frame is drawn at (0, 0).
                    const QPoint below = button.mapTo(&frame, QPoint(0, button.height()));
                    const QRect menuRect(below, menu.sizeHint());
                    gallery::drawWidget(painter, scene, menu, menuRect);
                    painter.setPen(scene.palette.mid().color());
                    painter.drawRect(menuRect.adjusted(0, 0, -1, -1));
                }
                if (shown == Shown::deleteHere || shown == Shown::deleteEverywhere) {
                    // The flag changes only the message, which comes from the toolbar so that the
                    // picture shows the real wording.
                    const bool everywhere = shown == Shown::deleteEverywhere;
                    std::unique_ptr<QMessageBox> box(MessageBoxDialogs::makeConfirmationBox(&frame,
                        {.title = QStringLiteral("Delete all history?"),
                            .message = HistoryToolbar::deleteAllMessage(everywhere),
                            .confirmTitle = QStringLiteral("Delete Everything")}));
                    drawBox(painter, scene, *box, size);
                }
            },
    };
}

} // namespace

void addHistoryListEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(screenSheet(QStringLiteral("empty"), Shown::empty));
    entries.push_back(screenSheet(QStringLiteral("empty-backup-menu"), Shown::emptyMenu));
    entries.push_back(screenSheet(QStringLiteral("list"), Shown::list));
    entries.push_back(screenSheet(QStringLiteral("backup-menu"), Shown::menu));
    entries.push_back(screenSheet(QStringLiteral("hovered-row"), Shown::hovered));
    // The detail column beside the sidebar at the main window's first and smallest sizes.
    const QSize sidebar(MainWindow::sidebarIdealWidth, 0);
    // The sidebar size has a height of 0, so the subtraction narrows the window size and leaves
    // its height alone.
    entries.push_back(screenSheet(
        QStringLiteral("focused-row-default-window"), Shown::focusedRow, MainWindow::defaultWindowSize - sidebar));
    entries.push_back(screenSheet(
        QStringLiteral("focused-row-minimum-window"), Shown::focusedRow, MainWindow::minimumWindowSize - sidebar));
    entries.push_back(screenSheet(QStringLiteral("importing"), Shown::importing));
    entries.push_back(screenSheet(QStringLiteral("alert-imported"), Shown::imported));
    entries.push_back(screenSheet(QStringLiteral("alert-nothing-new"), Shown::nothingNew));
    entries.push_back(screenSheet(QStringLiteral("alert-failed"), Shown::failed));
    entries.push_back(screenSheet(QStringLiteral("delete-confirmation"), Shown::deleteHere));
    entries.push_back(screenSheet(QStringLiteral("delete-confirmation-everywhere"), Shown::deleteEverywhere));
}

} // namespace stelvane
