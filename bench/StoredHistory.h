#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/model/SessionSample.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/ModelStore.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <memory>

// The history the storage and screen-model benchmarks read: ten thousand sessions with their
// 600-point series in a store file.
namespace stelvane::bench {

inline constexpr int sessionCount = 10'000;
inline constexpr int sessionsPerDay = 4;
inline constexpr int pointsPerSeries = 600;

inline Calendar berlinCalendar()
{
    return Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("de_DE")));
}

inline QByteArray seriesOf600Points()
{
    QList<SessionSample> samples;
    for (int i = 0; i < pointsPerSeries; ++i) {
        const double pitch = 12.0 + 9.0 * std::sin(i * 0.1);
        samples.append(SessionSample{5.0 * (i + 1), pitch, 5.4 + 0.3 * pitch});
    }
    return SessionSample::encodeSeries(samples).value();
}

inline PostureSession sessionStarting(Date start, const QByteArray& series)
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

// Ten thousand sessions of fifty minutes, four a day from `firstDay` on, each with a 600-point
// series, written into the store file at `storePath`; answers the newest start.
inline Date writeHistory(const QString& storePath, Date firstDay = Date{760'000'000.0})
{
    auto container = ModelContainer::open(ModelConfiguration::local(storePath)).value();
    const Calendar calendar = berlinCalendar();
    const QByteArray series = seriesOf600Points();
    const Date first = *calendar.startOfDay(firstDay);
    Date newest;
    for (int i = 0; i < sessionCount; ++i) {
        const Date day = *calendar.addingDays(first, i / sessionsPerDay);
        newest = day.addingSeconds(8 * 3600.0 + (i % sessionsPerDay) * 3 * 3600.0);
        container->mainContext().insert(sessionStarting(newest, series));
        if ((i + 1) % 500 == 0 && !container->mainContext().save()) {
            std::abort();
        }
    }
    return newest;
}

// The history above, written once per run into a store file in a temporary folder.
struct History {
    QTemporaryDir folder;
    QString dataFolder = folder.filePath(QStringLiteral("data"));
    QString storePath = ModelStore::storeLocation(dataFolder).value();
    QByteArray series = seriesOf600Points();
    Date newest = writeHistory(storePath);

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

} // namespace stelvane::bench
