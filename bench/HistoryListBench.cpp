#include "app/foundation/CalendarSource.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistoryDayList.h"
#include "app/screens/history/HistoryDayListModel.h"
#include "app/screens/history/HistoryView.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/ui_kit/KitEnvironment.h"
#include "bench/StoredHistory.h"
#include "shared/SchemePalette.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

namespace stelvane {
namespace {

// `count` sessions of fifty minutes, four a day, in a store in memory, and the history model
// loaded over them; no series, which the list never reads.
struct ListHistory {
    explicit ListHistory(int count)
        : container(ModelContainer::open(ModelConfiguration::temporary()).value())
        , clock(Date{760'000'000.0 + 86'400.0 * count / bench::sessionsPerDay + 86'400.0})
        , history(container->mainContext(), clock, calendars.current())
    {
        const Calendar calendar = bench::berlinCalendar();
        const Date first = *calendar.startOfDay(Date{760'000'000.0});
        QList<PostureSession> sessions;
        for (int i = 0; i < count; ++i) {
            const Date day = *calendar.addingDays(first, i / bench::sessionsPerDay);
            sessions.append(
                bench::sessionStarting(day.addingSeconds(8 * 3600.0 + (i % bench::sessionsPerDay) * 3 * 3600.0), {}));
        }
        if (!history.insertSessions(sessions)) {
            std::abort();
        }
        model = std::make_unique<HistoryViewModel>(
            HistoryViewModel::Sources{.history = history, .clock = clock, .calendars = calendars});
    }

    CalendarSource calendars{bench::berlinCalendar(), {}};
    std::unique_ptr<ModelContainer> container;
    VirtualScheduler clock;
    HistoryStore history;
    std::unique_ptr<HistoryViewModel> model;
};

// Notes the first paint of the list's rows.
class PaintWatch final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The screen as the History item shows it, 900 × 700 offscreen; its appearance reloads the model.
std::unique_ptr<HistoryView> showScreen(const KitEnvironment& kit, HistoryViewModel& model)
{
    auto view = std::make_unique<HistoryView>(kit, model);
    view->setPalette(schemePalette(ColorScheme::light));
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(900, 700);
    PaintWatch watch;
    QWidget* rows = view->dayList().viewport();
    rows->installEventFilter(&watch);
    view->show();
    while (!watch.painted) {
        QCoreApplication::processEvents();
    }
    rows->removeEventFilter(&watch);
    return view;
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// The History list over ten thousand sessions, from a new screen to its first painted rows. The
// appearance's reload of the model is timed on its own just before and taken out. Target: under
// 100 ms.
void BM_HistoryListFirstFrame(benchmark::State& state)
{
    KitEnvironment kit;
    ListHistory world(bench::sessionCount);
    showScreen(kit, *world.model); // fonts, symbols and the style's caches once
    double reloads = 0;
    for (auto _ : state) {
        QElapsedTimer reload;
        reload.start();
        world.model->reload();
        const double reloadSeconds = static_cast<double>(reload.nsecsElapsed()) / 1e9;
        QElapsedTimer frame;
        frame.start();
        auto view = showScreen(kit, *world.model);
        state.SetIterationTime(static_cast<double>(frame.nsecsElapsed()) / 1e9 - reloadSeconds);
        reloads += reloadSeconds;
        view.reset();
    }
    if (world.model->sessions().size() != bench::sessionCount) {
        state.SkipWithError("the model holds the wrong history");
    }
    state.counters["reload_ms"] = benchmark::Counter(reloads * 1e3, benchmark::Counter::kAvgIterations);
    state.SetLabel("target < 100 ms");
}

BENCHMARK(BM_HistoryListFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The heap the screen takes over a loaded model of 1,000 and 10,000 sessions: at its first
// frame, and once scrolled to the oldest day, when every row has been laid out. A screenful of
// painted rows should cost the same at either size; only the list's small per-row layout grows.
void BM_HistoryListMemory(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    KitEnvironment kit;
    ListHistory world(count);
    showScreen(kit, *world.model);
    double firstFrame = 0;
    double scrolled = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto view = showScreen(kit, *world.model);
        firstFrame = static_cast<double>(heapInUse() - before) / 1024.0;
        HistoryDayList& list = view->dayList();
        const QModelIndex oldest = list.model()->index(list.model()->rowCount() - 1, 0);
        // The batched layout finishes on later turns of the loop.
        for (int turn = 0; turn < 10'000 && !list.viewport()->rect().intersects(list.visualRect(oldest)); ++turn) {
            list.scrollToBottom();
            QCoreApplication::processEvents();
        }
        if (!list.viewport()->rect().intersects(list.visualRect(oldest))) {
            state.SkipWithError("the oldest row never came into view");
        }
        list.viewport()->repaint();
        scrolled = static_cast<double>(heapInUse() - before) / 1024.0;
        state.counters["rows"] = list.model()->rowCount();
        view.reset();
    }
    state.counters["first_frame_KiB"] = firstFrame;
    state.counters["scrolled_KiB"] = scrolled;
}

// A reload that finds one new session (the newest) under a list of ten thousand scrolled half-way
// down, as a session ends while the History screen is open: from the reload to the next painted
// rows. "list_ms" is the part the list takes in the model's change signal; "kept" is 1 when the
// first row on screen stayed in place each time, "scroll_start_px" and "scroll_px" the scroll
// position before the first reload and after the last.
void BM_HistoryListNewSession(benchmark::State& state)
{
    KitEnvironment kit;
    ListHistory world(bench::sessionCount);
    QElapsedTimer listTime;
    double listSeconds = 0;
    // Connected before and after the screen's own slots, so that the two bracket them.
    QObject::connect(world.model.get(), &HistoryViewModel::changed, [&] { listTime.start(); });
    auto view = showScreen(kit, *world.model);
    QObject::connect(world.model.get(), &HistoryViewModel::changed,
        [&] { listSeconds += static_cast<double>(listTime.nsecsElapsed()) / 1e9; });
    HistoryDayList& list = view->dayList();
    QScrollBar& scroll = *list.verticalScrollBar();
    scroll.setValue(scroll.maximum() / 2);
    state.counters["scroll_start_px"] = scroll.value();
    PaintWatch watch;
    list.viewport()->installEventFilter(&watch);
    // A session by its identifier, a day by its text, which a new session today leaves alone.
    const auto key = [](const QModelIndex& row) {
        return row.data(HistoryDayListModel::isHeaderRole).toBool()
            ? row.data(Qt::DisplayRole).toString()
            : row.data(HistoryDayListModel::sessionIdRole).toUuid().toString();
    };
    Date start = world.clock.now();
    bool kept = true;
    for (auto _ : state) {
        const QModelIndex first = list.indexAt(QPoint(0, 0));
        const QString firstKey = key(first);
        const int firstTop = list.visualRect(first).top();
        start = start.addingSeconds(60);
        if (!world.history.insertSessions({bench::sessionStarting(start, {})})) {
            state.SkipWithError("the new session could not be stored");
            break;
        }
        watch.painted = false;
        QElapsedTimer frame;
        frame.start();
        world.model->reload();
        while (!watch.painted) {
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(static_cast<double>(frame.nsecsElapsed()) / 1e9);
        const QModelIndex now = list.indexAt(QPoint(0, 0));
        kept = kept && first.isValid() && key(now) == firstKey && list.visualRect(now).top() == firstTop;
    }
    list.viewport()->removeEventFilter(&watch);
    state.counters["list_ms"] = benchmark::Counter(listSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["kept"] = kept ? 1 : 0;
    state.counters["scroll_px"] = scroll.value();
    state.counters["rows"] = list.model()->rowCount();
}

BENCHMARK(BM_HistoryListNewSession)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_HistoryListMemory)->Arg(1'000)->Arg(bench::sessionCount)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace stelvane
