#pragma once

#include "app/model/PostureSession.h"
#include "app/model/SessionSample.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace stelvane::test {

// A recorded series of `count` points, one every 5 s: the head drifting forward with a few
// slumps and recoveries, the load following the tilt.
inline QList<SessionSample> recordedSeries(int count)
{
    QList<SessionSample> samples;
    samples.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / std::max(count, 1);
        const double slump = std::max(0.0, std::sin(t * 11.0)) * 16.0;
        const double pitch = 6.0 + 5.0 * std::sin(t * 29.0) + 2.0 * std::sin(t * 71.0) + slump;
        samples.append(
            {.elapsed = 5.0 * (i + 1), .pitchDegrees = pitch, .neckLoadKg = 5.4 + std::max(pitch, 0.0) * 0.3});
    }
    return samples;
}

// A fifty-minute session on Thursday 20 June 2024 from 09:05 in Berlin, with `points` points
// recorded (none for zero).
inline PostureSession recordedSession(int points = 600)
{
    const Date start
        = Date::fromDateTime(QDateTime(QDate(2024, 6, 20), QTime(9, 5), QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
    const QList<SessionSample> series = recordedSeries(points);
    return PostureSession{.startDate = start,
        .endDate = start.addingSeconds(3000),
        .goodPostureDuration = 2460,
        .poorPostureDuration = 540,
        .warningCount = 4,
        .longestGoodStreak = 1130,
        .longestPoorStreak = 95,
        .averagePitchDelta = 0.16,
        .sensitivityRaw = QStringLiteral("strict"),
        .averageNeckLoadKg = 8.1,
        .sampleSeriesData = series.isEmpty() ? QByteArray() : SessionSample::encodeSeries(series).value(),
        .breaksTaken = 1};
}

} // namespace stelvane::test
