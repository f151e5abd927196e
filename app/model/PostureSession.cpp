#include "app/model/PostureSession.h"

#include "app/foundation/Observable.h"
#include "app/foundation/Rounding.h"
#include "shared/PostureFormat.h"

#include <algorithm>

namespace stelvane {

double PostureSession::goodFraction() const
{
    const double total = totalDuration();
    if (total > 0.0) {
        return goodPostureDuration / total;
    }
    return warningCount > 0 ? 0.0 : 1.0;
}

int PostureSession::score() const
{
    return roundedInteger<int>(goodFraction() * 100.0).value_or(0);
}

SensitivityLevel PostureSession::sensitivity() const
{
    return fromRaw<SensitivityLevel>(sensitivityRaw).value_or(SensitivityLevel::balanced);
}

QList<SessionSample> PostureSession::samples() const
{
    return SessionSample::decodeSeries(sampleSeriesData);
}

bool sameValue(const PostureSession& a, const PostureSession& b)
{
    return a.id == b.id && sameValue(a.startDate.secondsSinceReference, b.startDate.secondsSinceReference)
        && sameValue(a.endDate.secondsSinceReference, b.endDate.secondsSinceReference)
        && sameValue(a.goodPostureDuration, b.goodPostureDuration)
        && sameValue(a.poorPostureDuration, b.poorPostureDuration) && a.warningCount == b.warningCount
        && sameValue(a.longestGoodStreak, b.longestGoodStreak) && sameValue(a.longestPoorStreak, b.longestPoorStreak)
        && sameValue(a.averagePitchDelta, b.averagePitchDelta) && a.sensitivityRaw == b.sensitivityRaw
        && sameValue(a.averageNeckLoadKg, b.averageNeckLoadKg) && a.sampleSeriesData == b.sampleSeriesData
        && a.breaksTaken == b.breaksTaken;
}

namespace {

QString noLoadText()
{
    return QStringLiteral("\u2014");
}

double peakNeckLoadKg(const PostureSession& session)
{
    const QList<SessionSample> series = session.samples();
    if (series.isEmpty()) {
        return session.averageNeckLoadKg;
    }
    double peak = series.front().neckLoadKg;
    for (const SessionSample& sample : series) {
        peak = std::max(peak, sample.neckLoadKg);
    }
    return peak;
}

} // namespace

QString PostureSession::estimatedLoadText(const LocaleFormat& locale) const
{
    return PostureFormat::load(peakNeckLoadKg(*this), locale).value_or(noLoadText());
}

QString PostureSession::addedLoadText(const LocaleFormat& locale) const
{
    return addedNeckLoadText(peakNeckLoadKg(*this), locale);
}

QString addedNeckLoadText(double kg, const LocaleFormat& locale)
{
    const double added = kg - neutralNeckLoadKg;
    // Below neutral, or not a number at all, counts as nothing added.
    return PostureFormat::addedLoad(added > 0.0 ? added : 0.0, locale).value_or(noLoadText());
}

} // namespace stelvane
