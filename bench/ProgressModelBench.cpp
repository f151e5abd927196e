#include "app/foundation/CalendarSource.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/screen_models/ProgressViewModel.h"
#include "app/storage/SettingsStore.h"
#include "bench/CountingNotifications.h"
#include "bench/StoredHistory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace stelvane;
using namespace stelvane::bench;

namespace {

// Ten thousand sessions spread evenly over three years (about nine a day), each with its
// 600-point series, written once per run into a store file.
struct ThreeYears {
    static constexpr double span = 3 * 365.25 * 86'400.0;

    QTemporaryDir folder;
    QString storePath = ModelStore::storeLocation(folder.filePath(QStringLiteral("data"))).value();
    Date newest;

    ThreeYears()
    {
        const auto container = ModelContainer::open(ModelConfiguration::local(storePath)).value();
        VirtualScheduler clock;
        HistoryStore history(container->mainContext(), clock, berlinCalendar());
        const QByteArray series = seriesOf600Points();
        const Date first = *berlinCalendar().startOfDay(Date{760'000'000.0});
        const auto written = history.insertSessions(sessionCount, [&](std::size_t i) {
            PostureSession session
                = sessionStarting(first.addingSeconds(span * static_cast<double>(i) / sessionCount), series);
            session.goodPostureDuration = 1500.0 + 100.0 * static_cast<double>(i % 10);
            session.poorPostureDuration = 3000.0 - session.goodPostureDuration;
            session.breaksTaken = static_cast<qint64>(i % 3);
            newest = session.startDate;
            return session;
        });
        if (!written) {
            std::abort();
        }
    }

    static ThreeYears& shared()
    {
        static ThreeYears history;
        return history;
    }
};

// The model over the three years, with the clock an hour after the newest session started.
struct OpenModel {
    std::unique_ptr<ModelContainer> container
        = ModelContainer::open(ModelConfiguration::local(ThreeYears::shared().storePath)).value();
    VirtualScheduler clock{ThreeYears::shared().newest.addingSeconds(3600.0)};
    HistoryStore history{container->mainContext(), clock, berlinCalendar()};
    MemoryDefaults defaults;
    SettingsStore settings{defaults};
    CountingNotifications notifications;
    CalendarSource calendars{berlinCalendar()};
    ProgressViewModel model{{
        .history = history,
        .settings = settings,
        .notifications = notifications,
        .clock = clock,
        .calendars = calendars,
        .monitoring = {.isMonitoring = [] { return false; }, .observe = {}},
    }};
};

// Every session read without its series, de-duplicated, and the snapshot computed over them.
void progressRefresh(benchmark::State& state)
{
    OpenModel open;
    for (auto _ : state) {
        open.model.refresh();
    }
    if (open.model.snapshot().postureStreak.info.current < 1000) {
        state.SkipWithError("the history holds no long streak");
    }
}
BENCHMARK(progressRefresh)->Unit(benchmark::kMillisecond);

// The newest session's celebrations: one read and two snapshots, with and without it.
void celebrationsOfTheNewestSession(benchmark::State& state)
{
    OpenModel open;
    const auto sessions = open.history.allSessions().value();
    const PostureSession& newest = sessions.front();
    for (auto _ : state) {
        benchmark::DoNotOptimize(open.model.celebrations(newest));
    }
}
BENCHMARK(celebrationsOfTheNewestSession)->Unit(benchmark::kMillisecond);

} // namespace
