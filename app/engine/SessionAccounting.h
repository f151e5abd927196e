#pragma once

#include "app/foundation/Date.h"
#include "app/model/PitchSmoother.h"
#include "app/model/PostureContext.h"
#include "app/model/PostureSession.h"
#include "app/model/SensitivityLevel.h"
#include "app/model/SessionSample.h"

#include <QList>

#include <optional>

namespace stelvane {

// The running figures of one session, fed one judged sample at a time: good and poor time
// with their streaks, the pitch and neck load shown to screens, the sums behind the saved
// averages and the recorded series; and the record saved from them at the end.
//
// Only gaps of more than 0 and at most 2 s between samples count as time; the first sample
// after a start, a pause, a resume or a reload counts none. Series points are at least 5 s of
// monitored time apart. Angles in radians (the series in degrees), times in seconds of the
// sample clock, loads in kilograms. A plain value: reset() starts a session.
class SessionAccounting {
public:
    static constexpr double longestAccountedGap = 2.0;
    static constexpr double seriesSpacing = 5.0;
    static constexpr double reportedSmootherAlpha = 0.2;
    // Most points a saved series keeps.
    static constexpr qsizetype savedSeriesLimit = 600;

    struct Figures {
        double goodPostureDuration = 0.0;
        double poorPostureDuration = 0.0;
        double currentGoodStreak = 0.0;
        double currentPoorStreak = 0.0;
        double longestGoodStreak = 0.0;
        double longestPoorStreak = 0.0;
        // Smoothed drop below the detector's baseline, as screens show it.
        double currentPitchDelta = 0.0;
        double currentNeckLoadKg = 0.0;
        double peakNeckLoadKg = 0.0;
        double pitchDeltaSum = 0.0;
        qint64 pitchDeltaCount = 0;
        // Load times accounted time, kilogram-seconds.
        double neckLoadWeightedSum = 0.0;
        // A judged sample has set the pitch and load above; before it they are the starting 0.
        bool hasJudgedSample = false;

        double monitored() const { return goodPostureDuration + poorPostureDuration; }
    };

    // A new session: every figure 0, no series, no last sample.
    void reset();
    // A start or a reload: the reported pitch is smoothed afresh and measured from
    // `baseline`; the figures stay.
    void restartReporting(double baseline);
    // A pause, resume or reload: the next sample accounts no time.
    void forgetLastSample() { m_lastSampleTimestamp.reset(); }
    // A sample that was not judged (the head was moving): the next gap counts from it.
    void noteUnjudged(double timestamp) { m_lastSampleTimestamp = timestamp; }

    // A judged sample: `resolvedPitch` before any margin, `poor` when the detector says bad or
    // recovering. Outside the upright context the load is the level one.
    void account(double timestamp, double resolvedPitch, PostureContext context, bool poor);
    // Adds a point unless one was added less than 5 monitored seconds ago.
    void recordSeriesPoint();
    // A run that lasts until a pause or a stop counts towards the longest ones.
    void closeStreaks();

    // The figures of the demonstration state, which no sample produced.
    void setFigures(const Figures& figures) { m_figures = figures; }

    const Figures& figures() const { return m_figures; }
    const QList<SessionSample>& series() const { return m_series; }
    // Sample-clock time of the last sample taken into account, if any since the last reset.
    std::optional<double> lastSampleTimestamp() const { return m_lastSampleTimestamp; }

    // The record of the session, or nothing when no time was monitored. The end is the later
    // of `start` and `lastSample`; the series is thinned to 600 points.
    std::optional<PostureSession> record(
        Date start, Date lastSample, qint64 warningCount, qint64 breaksTaken, SensitivityLevel sensitivity) const;

    // Every ceil(n / limit)-th point, always keeping the first and the final one: at most
    // `limit` points (when limit > 0).
    static QList<SessionSample> downsampleSeries(const QList<SessionSample>& series, qsizetype limit);

private:
    Figures m_figures;
    QList<SessionSample> m_series;
    double m_lastSeriesElapsed = 0.0;
    std::optional<double> m_lastSampleTimestamp;
    PitchSmoother m_reportedSmoother{reportedSmootherAlpha, std::nullopt};
    double m_baseline = 0.0;
};

} // namespace stelvane
