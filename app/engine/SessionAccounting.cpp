/*
 * Builds up a session's figures from judged samples and turns them into the record to save. Time
 * comes from gaps between sample timestamps, so stretches without samples do not count as
 * monitored. account updates durations, streaks, pitch and load; recordSeriesPoint then copies the
 * current values into a spaced series, and record reads both without changing them. Starting
 * afresh takes both reset and restartReporting, because reset leaves the smoother and baseline
 * alone.
 */
#include "app/engine/SessionAccounting.h"

#include "app/foundation/Angles.h"
#include "app/foundation/Rounding.h"
#include "app/model/NeckLoad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace stelvane {

void SessionAccounting::reset()
{
    m_figures = Figures{};
    m_series.clear();
    m_lastSeriesElapsed = 0.0;
    m_lastSampleTimestamp.reset();
}

void SessionAccounting::restartReporting(double baseline)
{
    // A fresh smoother keeps readings from the old calibration out of the new deltas. Durations,
    // sums and streaks stay, so a running session's figures carry on.
    m_reportedSmoother = PitchSmoother{reportedSmootherAlpha, std::nullopt};
    m_baseline = baseline;
}

void SessionAccounting::account(double timestamp, double resolvedPitch, PostureContext context, bool poor)
{
    // The whole gap is credited to the sample that ends it: samples at 10.0 and 10.5 add 0.5 s
    // under the second one's verdict. A first sample, a repeated or backward timestamp, or an
    // overlong gap adds nothing.
    double dt = 0.0;
    if (m_lastSampleTimestamp) {
        const double gap = timestamp - *m_lastSampleTimestamp;
        if (gap > 0.0 && gap <= longestAccountedGap) {
            dt = gap;
        }
    }
    // Moves on even when the gap was rejected; otherwise, after a long silence, every later gap
    // would be too long as well.
    m_lastSampleTimestamp = timestamp;

    Figures& f = m_figures;
    f.hasJudgedSample = true;
    f.currentPitchDelta = m_reportedSmoother.update(resolvedPitch) - m_baseline;
    // Summed once per sample, so the saved average pitch is a mean over samples, while the load
    // below is weighted by time.
    f.pitchDeltaSum += f.currentPitchDelta;
    ++f.pitchDeltaCount;

    // Looking up, and a drop that is not a number, count as level.
    f.currentNeckLoadKg = context == PostureContext::upright
        ? estimatedNeckLoadKg(std::isnan(f.currentPitchDelta) ? 0.0 : std::max(f.currentPitchDelta, 0.0))
        : neutralNeckLoadKg;
    if (f.peakNeckLoadKg <= f.currentNeckLoadKg) {
        f.peakNeckLoadKg = f.currentNeckLoadKg;
    }
    // Two seconds at 10 kg and one at 16 kg sum to 36, which record divides by 3 s to get 12 kg.
    f.neckLoadWeightedSum += f.currentNeckLoadKg * dt;

    // A sample without time has refreshed the current pitch and load, but must not reach the
    // branches below, where it would reset the opposite streak.
    if (!(dt > 0.0)) {
        return;
    }
    if (poor) {
        f.poorPostureDuration += dt;
        f.currentPoorStreak += dt;
        f.currentGoodStreak = 0.0;
        f.longestPoorStreak = std::max(f.longestPoorStreak, f.currentPoorStreak);
    } else {
        f.goodPostureDuration += dt;
        f.currentGoodStreak += dt;
        f.currentPoorStreak = 0.0;
        f.longestGoodStreak = std::max(f.longestGoodStreak, f.currentGoodStreak);
    }
}

void SessionAccounting::recordSeriesPoint()
{
    const double monitored = m_figures.monitored();
    // The first point is taken at once; later ones are spaced by monitored time, so a pause adds
    // no points.
    if (!m_series.isEmpty() && monitored - m_lastSeriesElapsed < seriesSpacing) {
        return;
    }
    m_series.append(SessionSample{
        .elapsed = monitored,
        .pitchDegrees = degreesFromRadians(m_figures.currentPitchDelta),
        .neckLoadKg = m_figures.currentNeckLoadKg,
    });
    m_lastSeriesElapsed = monitored;
}

void SessionAccounting::closeStreaks()
{
    m_figures.longestGoodStreak = std::max(m_figures.longestGoodStreak, m_figures.currentGoodStreak);
    m_figures.longestPoorStreak = std::max(m_figures.longestPoorStreak, m_figures.currentPoorStreak);
}

std::optional<PostureSession> SessionAccounting::record(
    Date start, Date lastSample, qint64 warningCount, qint64 breaksTaken, SensitivityLevel sensitivity) const
{
    const Figures& f = m_figures;
    const double monitored = f.monitored();
    // Also protects the division by monitored time below, and rejects NaN.
    if (!(monitored > 0.0)) {
        return std::nullopt;
    }
    // A sum that overflowed would leave a mean no backup can carry.
    const double meanPitchDelta
        = f.pitchDeltaCount > 0 ? f.pitchDeltaSum / static_cast<double>(f.pitchDeltaCount) : 0.0;
    return PostureSession{
        .startDate = start,
        .endDate = lastSample >= start ? lastSample : start,
        .goodPostureDuration = f.goodPostureDuration,
        .poorPostureDuration = f.poorPostureDuration,
        .warningCount = warningCount,
        .longestGoodStreak = f.longestGoodStreak,
        .longestPoorStreak = f.longestPoorStreak,
        .averagePitchDelta = std::isfinite(meanPitchDelta) ? meanPitchDelta : 0.0,
        .sensitivityRaw = toRaw(sensitivity),
        .averageNeckLoadKg = f.neckLoadWeightedSum / monitored,
        // A series that cannot be encoded is stored as none.
        .sampleSeriesData
        = SessionSample::encodeSeries(downsampleSeries(m_series, savedSeriesLimit)).value_or(QByteArray{}),
        .breaksTaken = breaksTaken,
    };
}

QList<SessionSample> SessionAccounting::downsampleSeries(const QList<SessionSample>& series, qsizetype limit)
{
    const qsizetype count = series.size();
    if (limit <= 0 || count <= limit) {
        return series;
    }
    // Rounding up keeps the selection within the limit: 12 points with a limit of 4 give stride 3
    // and indices 0, 3, 6 and 9.
    const qsizetype stride
        = roundedInteger<qsizetype>(std::ceil(static_cast<double>(count) / static_cast<double>(limit))).value_or(1);
    // Covers a failed conversion, which falls back to 1, and keeps a zero stride from looping
    // forever.
    if (stride < 2) {
        return series;
    }
    QList<SessionSample> selected;
    selected.reserve(limit);
    for (qsizetype i = 0; i < count; i += stride) {
        selected.append(series[i]);
    }
    const SessionSample& last = series.back();
    if (selected.back() == last) {
        return selected;
    }
    // The series must end on its real last point. In the example the selection is full, so index
    // 11 replaces 9; 11 points with a limit of 5 leave room, so index 10 is appended.
    if (selected.size() < limit) {
        selected.append(last);
    } else {
        selected.back() = last;
    }
    return selected;
}

} // namespace stelvane
