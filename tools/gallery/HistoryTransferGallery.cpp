/*
 * Paints the history placeholder and its transfer bar while nothing happens, during an import and
 * after one. Each paint call fills a temporary store, shows the placeholder off screen, sets the
 * state through the model and processes events. It then draws the placeholder and, if the bar has
 * opened a result box, that box on top. The clock stands still and background work is dropped, so
 * the outcome is the same on every run.
 */
#include "app/foundation/CalendarSource.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/shell/FilePanel.h"
#include "app/shell/HistoryPlaceholder.h"
#include "app/shell/HistoryTransferBar.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <memory>

namespace stelvane {

namespace {

// The gallery opens no panels.
class NoFilePanel final : public FilePanel {
public:
    // An empty result means that no place was chosen, so code that asks for a file goes no
    // further.
    std::optional<QString> chooseSaveLocation(QWidget*, const Request&) override { return std::nullopt; }
    std::optional<QString> chooseFileToOpen(QWidget*, const Request&) override { return std::nullopt; }
};

// What the History slot shows before the History screen: in one state of the transfers.
enum class Shown { idle, empty, importing, imported, failed };

// Three sessions in March 2023 in a temporary store; imports never get past reading.
struct TransferHistory {
    // The history is given the clock and the calendar, which exist by then because they are
    // declared above it. Moving them below would hand over members not yet constructed.
    explicit TransferHistory(bool withSessions)
        : container(ModelContainer::open(ModelConfiguration::temporary()).value())
        , history(container->mainContext(), clock, calendars.current())
    {
        if (withSessions) {
            QList<PostureSession> sessions;
            for (int day = 0; day < 3; ++day) {
                // Sessions end 1, 25 and 49 hours before the clock's time, so they lie on a daily
                // rhythm and none reaches into the future.
                const Date end = clock.now().addingSeconds(-86'400.0 * day - 3600.0);
                // The half hour of 1800 seconds is made up of 1500 good and 300 poor.
                sessions.append(PostureSession{.startDate = end.addingSeconds(-1800.0),
                    .endDate = end,
                    .goodPostureDuration = 1500.0,
                    .poorPostureDuration = 300.0,
                    .warningCount = 2});
            }
            // Ends the run rather than let the pictures show an empty history by mistake.
            if (!history.insertSessions(sessions)) {
                qFatal("gallery: the sample history could not be stored");
            }
        }
        // Throwing the background work away keeps a started import unfinished, which is what the
        // importing picture needs.
        model = std::make_unique<HistoryViewModel>(HistoryViewModel::Sources{.history = history,
            .clock = clock,
            .calendars = calendars,
            .runInBackground = [](const std::function<void()>&) { }});
    }

    CalendarSource calendars{
        Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("en_US"))), {}};
    // A fixed instant: session dates are counted from it, so they don't move with the day of the
    // run.
    VirtualScheduler clock{Date{700'000'000.0}};
    // Owns the context the history works on, so it has to be created before the history and
    // destroyed after it.
    std::unique_ptr<ModelContainer> container;
    HistoryStore history;
    std::unique_ptr<HistoryViewModel> model;
};

// `idle` and `empty` differ only in whether the store has sessions; neither takes a branch below.
GalleryEntry placeholderSheet(const QString& state, Shown shown)
{
    const QSize size(760, 420);
    return GalleryEntry{
        .component = QStringLiteral("history-transfers"),
        .state = state,
        .size = size,
        .paint =
            [shown, size](QPainter& painter, const GalleryScene& scene) {
                TransferHistory world(shown != Shown::empty);
                NoFilePanel files;
                // World and files are declared first and so outlive the placeholder, which is
                // given both.
                HistoryPlaceholder placeholder(*world.model, &files);
                placeholder.setAttribute(Qt::WA_DontShowOnScreen);
                placeholder.resize(size);
                placeholder.setPalette(scene.palette);
                placeholder.show();
                if (shown == Shown::importing) {
                    world.model->importBackup(QStringLiteral("/nowhere/backup.stelvanebackup"));
                } else if (shown == Shown::imported) {
                    // None of the four sessions is new: three are duplicates and one is a
                    // conflict. This shows the message for an import that added nothing.
                    world.model->setTransferResult(HistoryTransferResult::imported(
                        {.imported = 0, .duplicates = 3, .conflicts = 1, .issues = {}}));
                } else if (shown == Shown::failed) {
                    world.model->setTransferResult(HistoryTransferResult::failed(
                        SessionBackupError::unreadableFile(QStringLiteral("No such file or directory."))));
                }
                // The bar is asked for its box only after this, so that posted updates following
                // the new result have been handled.
                QCoreApplication::processEvents();
                gallery::drawWidget(painter, scene, placeholder, QRect(QPoint(0, 0), size));
                // Null when there is no result to show, and the sheet is then complete. The box is
                // borrowed from the bar and must not be deleted here.
                if (QMessageBox* box = placeholder.transferBar()->resultBox()) {
                    box->setPalette(scene.palette);
                    // The box is a window of its own: drawn on its background, framed.
                    const QRect boxRect(QPoint((size.width() - box->sizeHint().width()) / 2, 60), box->sizeHint());
                    // Without this fill the placeholder drawn before would show through behind the
                    // box.
                    painter.fillRect(boxRect, scene.palette.window());
                    gallery::drawWidget(painter, scene, *box, boxRect);
                    painter.setPen(scene.palette.mid().color());
                    // One point less in width and height, because the outline would otherwise fall
                    // just outside the box.
                    painter.drawRect(boxRect.adjusted(0, 0, -1, -1));
                }
            },
    };
}

} // namespace

void addHistoryTransferEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(placeholderSheet(QStringLiteral("idle"), Shown::idle));
    entries.push_back(placeholderSheet(QStringLiteral("empty"), Shown::empty));
    entries.push_back(placeholderSheet(QStringLiteral("importing"), Shown::importing));
    entries.push_back(placeholderSheet(QStringLiteral("result-imported"), Shown::imported));
    entries.push_back(placeholderSheet(QStringLiteral("result-failed"), Shown::failed));
}

} // namespace stelvane
