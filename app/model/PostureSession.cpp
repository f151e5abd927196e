/*
 * Derives a session record's scores and display texts from its stored fields, afresh on every call
 * and without changing the record. Ratios come from the good and poor durations; the peak load
 * comes from decoding the sample series, with the average load as fallback. The load texts pick
 * the peak or the average and hand it to free functions, which also put the unknown text in place
 * of a load that has no known value.
 */
#include "app/model/PostureSession.h"

#include "app/foundation/Angles.h"
#include "app/foundation/LocaleFormat.h"
#include "app/foundation/Observable.h"
#include "app/model/PostureScore.h"
#include "shared/PostureFormat.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace stelvane {

double PostureSession::goodFraction() const
{
    const double total = totalDuration();
    if (total > 0.0) {
        return goodPostureDuration / total;
    }
    // With no time to divide by, the warning count decides: a session that was nudged reads as 0,
    // one that was not as 1.
    return warningCount > 0 ? 0.0 : 1.0;
}

int PostureSession::score() const
{
    // The day's rule over the session's own times, so a day of one session scores the same.
    const double total = totalDuration();
    // Checked before calling postureScore, which gives 100 for a zero total even if warnings were
    // given.
    if (total > 0.0) {
        return postureScore(goodPostureDuration, total).value_or(0);
    }
    return warningCount > 0 ? 0 : 100;
}

SensitivityLevel PostureSession::sensitivity() const
{
    // The stored text itself is left as it is; an unrecognised one only reads as balanced.
    return fromRaw<SensitivityLevel>(sensitivityRaw).value_or(SensitivityLevel::balanced);
}

QList<SessionSample> PostureSession::samples() const
{
    return SessionSample::decodeSeries(sampleSeriesData);
}

bool sameValue(const PostureSession& a, const PostureSession& b)
{
    // The series is compared as raw bytes, so nothing is decoded, and the same points written in
    // two different forms count as a change.
    return a.id == b.id && sameValue(a.startDate.secondsSinceReference, b.startDate.secondsSinceReference)
        && sameValue(a.endDate.secondsSinceReference, b.endDate.secondsSinceReference)
        && sameValue(a.goodPostureDuration, b.goodPostureDuration)
        && sameValue(a.poorPostureDuration, b.poorPostureDuration) && a.warningCount == b.warningCount
        && sameValue(a.longestGoodStreak, b.longestGoodStreak) && sameValue(a.longestPoorStreak, b.longestPoorStreak)
        && sameValue(a.averagePitchDelta, b.averagePitchDelta) && a.sensitivityRaw == b.sensitivityRaw
        && sameValue(a.averageNeckLoadKg, b.averageNeckLoadKg) && a.sampleSeriesData == b.sampleSeriesData
        && a.breaksTaken == b.breaksTaken;
}

double peakNeckLoadKg(const QList<SessionSample>& samples, double averageKg)
{
    if (samples.isEmpty()) {
        return averageKg;
    }
    // Seeded from the first sample, so once there is a series the average plays no part, even when
    // it is the larger.
    double peak = samples.front().neckLoadKg;
    for (const SessionSample& sample : samples) {
        peak = std::max(peak, sample.neckLoadKg);
    }
    return peak;
}

double PostureSession::peakNeckLoadKg() const
{
    // The qualification is needed because inside the class the member's name hides the free
    // function.
    return stelvane::peakNeckLoadKg(samples(), averageNeckLoadKg);
}

QString estimatedNeckLoadText(double kg, const LocaleFormat& locale)
{
    return PostureFormat::load(kg, locale).value_or(PostureFormat::unknownText());
}

QString PostureSession::estimatedLoadText(const LocaleFormat& locale) const
{
    return estimatedNeckLoadText(peakNeckLoadKg(), locale);
}

QString PostureSession::addedLoadText(const LocaleFormat& locale) const
{
    return addedNeckLoadText(peakNeckLoadKg(), locale);
}

QString PostureSession::averageLoadText(const LocaleFormat& locale) const
{
    return estimatedNeckLoadText(averageNeckLoadKg, locale);
}

QString PostureSession::averageAddedLoadText(const LocaleFormat& locale) const
{
    return addedNeckLoadText(averageNeckLoadKg, locale);
}

QString addedNeckLoadText(double kg, const LocaleFormat& locale)
{
    // An unknown load adds an unknown amount; only a known load below neutral adds nothing.
    const std::optional<double> added = PostureFormat::knownValue(kg).transform(
        [](double known) { return std::max(known - neutralNeckLoadKg, 0.0); });
    // A known 12.2 kg adds 12.2 - 5.4 = 6.8 kg and a known 4 kg adds 0; an empty value passes
    // through transform still empty and ends as the unknown text.
    return PostureFormat::addedLoad(added, locale).value_or(PostureFormat::unknownText());
}

QString PostureSession::timeRangeText(const LocaleFormat& locale, const QTimeZone& zone) const
{
    // Only the start carries a date, so a session that runs past midnight shows just the clock
    // time of its end.
    return locale.date(startDate, u"MMMdjmm", zone) + QStringLiteral(" \u2013 ") + locale.date(endDate, u"jmm", zone);
}

QString PostureSession::averageTiltText() const
{
    const double degrees = degreesFromRadians(averagePitchDelta);
    // Tested before the clamp below, because std::max would let a NaN or positive infinity through
    // to the printed text.
    if (!std::isfinite(degrees)) {
        return PostureFormat::unknownText();
    }
    // printf rounds the whole degrees as it prints them.
    return QString::asprintf("%.0f\u00B0 down", std::max(degrees, 0.0));
}

QString PostureSession::nudgeSentence() const
{
    if (warningCount == 0) {
        return QStringLiteral("You stayed near your neutral the whole time \u2014 no nudges needed.");
    }
    // Each arg fills the lowest-numbered marker left, so the count goes to %1 and the noun to %2:
    // 3 gives "nudged you 3 times".
    return QStringLiteral("Stelvane nudged you %1 %2 to reset.")
        .arg(warningCount)
        .arg(warningCount == 1 ? QStringLiteral("time") : QStringLiteral("times"));
}

} // namespace stelvane
