#include "app/foundation/Calendar.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/model/SessionSample.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelStore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

using namespace stelvane;

namespace {

constexpr int sessionCount = 10'000;
constexpr int sessionsPerDay = 4;
constexpr int pointsPerSeries = 600;

Calendar berlinCalendar()
{
    return Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("de_DE")));
}

QByteArray seriesOf600Points()
{
    QList<SessionSample> samples;
    for (int i = 0; i < pointsPerSeries; ++i) {
        const double pitch = 12.0 + 9.0 * std::sin(i * 0.1);
        samples.append(SessionSample{5.0 * (i + 1), pitch, 5.4 + 0.3 * pitch});
    }
    return SessionSample::encodeSeries(samples).value();
}

PostureSession sessionStarting(Date start, const QByteArray& series)
{
    return PostureSession{.id = QUuid::createUuid(),
        .startDate = start,
        .endDate = start.addingSeconds(3000.0),
        .goodPostureDuration = 2400.0,
        .poorPostureDuration = 600.0,
        .warningCount = 12,
        .longestGoodStreak = 900.0,
        .longestPoorStreak = 120.0,
        .averagePitchDelta = 0.2,
        .averageNeckLoadKg = 9.5,
        .sampleSeriesData = series,
        .breaksTaken = 1};
}

// Ten thousand sessions of fifty minutes, four a day, each with a 600-point series, written
// once per run into a store file in a temporary folder.
struct History {
    QTemporaryDir folder;
    QString dataFolder = folder.filePath(QStringLiteral("data"));
    QString storePath = ModelStore::storeLocation(dataFolder).value();
    QByteArray series = seriesOf600Points();
    Date newest;

    History()
    {
        auto container = ModelContainer::open(ModelConfiguration::local(storePath)).value();
        const Calendar calendar = berlinCalendar();
        const Date firstDay = *calendar.startOfDay(Date{760'000'000.0});
        for (int i = 0; i < sessionCount; ++i) {
            const Date day = *calendar.addingDays(firstDay, i / sessionsPerDay);
            newest = day.addingSeconds(8 * 3600.0 + (i % sessionsPerDay) * 3 * 3600.0);
            container->mainContext().insert(sessionStarting(newest, series));
            if ((i + 1) % 500 == 0 && !container->mainContext().save()) {
                std::abort();
            }
        }
    }

    static History& shared()
    {
        static History history;
        return history;
    }
};

// An open store over the shared history, with the clock on the newest session's day.
struct OpenHistory {
    std::unique_ptr<ModelContainer> container
        = ModelContainer::open(ModelConfiguration::local(History::shared().storePath)).value();
    VirtualScheduler clock{History::shared().newest.addingSeconds(3600.0)};
    HistoryStore history{container->mainContext(), clock, berlinCalendar()};
};

void openStore(benchmark::State& state)
{
    History& shared = History::shared();
    MemoryDefaults defaults;
    defaults.setBool(ModelStore::legacyMigratedKey, true);
    for (auto _ : state) {
        auto opened = ModelStore::makeContainer({}, defaults, false, ModelStore::openLocalOnly,
            [&shared] { return ModelStore::storeLocation(shared.dataFolder); });
        if (opened.flags) {
            state.SkipWithError("the store did not open from its file");
        }
        benchmark::DoNotOptimize(opened.container.get());
    }
}
BENCHMARK(openStore)->Unit(benchmark::kMillisecond);

void dailySummaries(benchmark::State& state)
{
    OpenHistory open;
    for (auto _ : state) {
        auto summaries = open.history.dailySummaries();
        if (summaries.size() != sessionCount / sessionsPerDay) {
            state.SkipWithError("unexpected number of days");
        }
        benchmark::DoNotOptimize(summaries.data());
    }
}
BENCHMARK(dailySummaries)->Unit(benchmark::kMillisecond);

void weeklySummary(benchmark::State& state)
{
    OpenHistory open;
    const Calendar calendar = berlinCalendar();
    for (auto _ : state) {
        auto week = open.history.weeklySummary(open.clock.now(), calendar);
        benchmark::DoNotOptimize(week.perDay.data());
    }
}
BENCHMARK(weeklySummary)->Unit(benchmark::kMillisecond);

void todaySummary(benchmark::State& state)
{
    OpenHistory open;
    for (auto _ : state) {
        auto today = open.history.todaySummary();
        if (!today || today->sessionCount != sessionsPerDay) {
            state.SkipWithError("today has no sessions");
        }
        benchmark::DoNotOptimize(today);
    }
}
BENCHMARK(todaySummary)->Unit(benchmark::kMillisecond);

// The whole history as the readers fetch it, made unique.
void uniqueSessions(benchmark::State& state)
{
    OpenHistory open;
    for (auto _ : state) {
        auto fetched = open.container->mainContext().fetch(SessionFetch::all().withoutSeries()).value();
        QList<PostureSession> sessions;
        for (StoredSession& stored : fetched) {
            sessions.append(std::move(stored.session));
        }
        auto unique = HistoryStore::uniqueSessions(sessions);
        benchmark::DoNotOptimize(unique.data());
    }
}
BENCHMARK(uniqueSessions)->Unit(benchmark::kMillisecond);

void insertOneSessionAndSave(benchmark::State& state)
{
    OpenHistory open;
    const QByteArray& series = History::shared().series;
    Date start = History::shared().newest.addingSeconds(3600.0);
    for (auto _ : state) {
        start = start.addingSeconds(3600.0);
        open.container->mainContext().insert(sessionStarting(start, series));
        open.history.save();
        if (open.history.lastSaveFailed()) {
            state.SkipWithError("saving failed");
        }
    }
}
BENCHMARK(insertOneSessionAndSave)->Unit(benchmark::kMillisecond);

} // namespace
