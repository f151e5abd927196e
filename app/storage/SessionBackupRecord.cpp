/*
 * Converts between stored sessions and backup records, and decides which records are fit to
 * import. `problem` checks timing first, then the single fields, then the recorded points, and
 * stops at the first broken rule; `validate` uses it to split a list into accepted records and
 * issues. The conversions check nothing themselves: `makeSession` puts fallbacks in place of
 * values it can't use, so a bad record is only turned away if it is validated beforehand.
 */
#include "app/storage/SessionBackupRecord.h"

#include <cmath>
#include <limits>

namespace stelvane {

namespace {

// Clocks of two machines and the rounding of written dates may disagree by this much.
constexpr double timingAllowance = 2.0; // seconds
// Inclusive, and shared by the session's average and each point, so 200.0 passes.
constexpr double largestNeckLoadKg = 200.0;

bool isFinite(Date date)
{
    return std::isfinite(date.secondsSinceReference);
}

bool isNonNegativeFinite(double value)
{
    return std::isfinite(value) && value >= 0.0;
}

bool isPlausibleLoad(double kilograms)
{
    // Written so that NaN fails.
    return kilograms > 0.0 && kilograms <= largestNeckLoadKg;
}

// Reasons are phrases without a subject, such as "ends before it starts", for the reader of the
// issue to complete. Keep them ASCII, since each byte becomes one character.
QString reason(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

SessionBackupRecord SessionBackupRecord::fromSession(const PostureSession& session)
{
    return SessionBackupRecord{
        .id = session.id,
        .startDate = session.startDate,
        .endDate = session.endDate,
        .goodPostureDuration = session.goodPostureDuration,
        .poorPostureDuration = session.poorPostureDuration,
        .warningCount = session.warningCount,
        .longestGoodStreak = session.longestGoodStreak,
        .longestPoorStreak = session.longestPoorStreak,
        .averagePitchDelta = session.averagePitchDelta,
        .sensitivityRaw = session.sensitivityRaw,
        .averageNeckLoadKg = session.averageNeckLoadKg,
        .samples = session.samples(),
        .breaksTaken = session.breaksTaken,
    };
}

PostureSession SessionBackupRecord::makeSession() const
{
    QByteArray series;
    // A record without points stores a null series and skips the encoder.
    if (!samples.isEmpty()) {
        series = SessionSample::encodeSeries(samples).value_or(QByteArray());
    }
    // An unknown sensitivity is mapped to balanced and back to its raw value, so the session
    // always holds one that `fromRaw` accepts.
    return PostureSession{
        .id = id,
        .startDate = startDate,
        .endDate = endDate,
        .goodPostureDuration = goodPostureDuration,
        .poorPostureDuration = poorPostureDuration,
        .warningCount = warningCount,
        .longestGoodStreak = longestGoodStreak,
        .longestPoorStreak = longestPoorStreak,
        .averagePitchDelta = averagePitchDelta,
        .sensitivityRaw = toRaw(fromRaw<SensitivityLevel>(sensitivityRaw).value_or(SensitivityLevel::balanced)),
        .averageNeckLoadKg = averageNeckLoadKg,
        .sampleSeriesData = series,
        .breaksTaken = breaksTaken,
    };
}

PostureSession SessionBackupRecord::takeSession()
{
    // The session must be made before the points are dropped; a second call on the same record
    // would give a session with no series.
    PostureSession session = makeSession();
    samples = {};
    return session;
}

std::optional<QString> SessionBackupRecord::timingProblem() const
{
    // Comes first because comparisons with NaN are false, which would let such dates slip past the
    // order check below.
    if (!isFinite(startDate) || !isFinite(endDate)) {
        return reason("has an unreadable start or end time");
    }
    if (endDate < startDate) {
        return reason("ends before it starts");
    }
    if (!isNonNegativeFinite(goodPostureDuration) || !isNonNegativeFinite(poorPostureDuration)) {
        return reason("has a negative or unreadable duration");
    }
    const double monitored = goodPostureDuration + poorPostureDuration;
    // With 60 seconds between start and end, 40 good plus 21.5 poor is 61.5 and passes the limit
    // of 62; 40 plus 23 fails.
    if (monitored > endDate.secondsSince(startDate) + timingAllowance) {
        return reason("records more monitored time than elapsed between its start and end");
    }
    if (!isNonNegativeFinite(longestGoodStreak) || !isNonNegativeFinite(longestPoorStreak)) {
        return reason("has a negative or unreadable streak");
    }
    // Streaks are measured against the total monitored time, not the duration of their own
    // posture, with the allowance added again: 61.5 monitored seconds permit a streak of 63.5.
    if (longestGoodStreak > monitored + timingAllowance || longestPoorStreak > monitored + timingAllowance) {
        return reason("has a streak longer than the session itself");
    }
    return std::nullopt;
}

std::optional<QString> SessionBackupRecord::timelineProblem() const
{
    // Lower than any accepted time, so the first point can't count as running backwards.
    double previousElapsed = std::numeric_limits<double>::lowest();
    for (const SessionSample& sample : samples) {
        if (!isNonNegativeFinite(sample.elapsed)) {
            return reason("has a damaged posture timeline");
        }
        // Equal times are allowed: 0, 5, 5 passes, and a following 4 fails.
        if (sample.elapsed < previousElapsed) {
            return reason("has a posture timeline that runs backwards");
        }
        // Pitch may be negative; only the load has a range.
        if (!std::isfinite(sample.pitchDegrees) || !isPlausibleLoad(sample.neckLoadKg)) {
            return reason("has a damaged posture timeline");
        }
        previousElapsed = sample.elapsed;
    }
    return std::nullopt;
}

std::optional<QString> SessionBackupRecord::problem() const
{
    if (auto timing = timingProblem()) {
        return timing;
    }
    if (warningCount < 0) {
        return reason("has a negative nudge count");
    }
    if (breaksTaken < 0) {
        return reason("has a negative break count");
    }
    if (!std::isfinite(averagePitchDelta)) {
        return reason("has an unreadable average tilt");
    }
    if (!isPlausibleLoad(averageNeckLoadKg)) {
        return reason("has an impossible average neck load");
    }
    // Reported here because `makeSession` would otherwise change the setting to balanced without a
    // word.
    if (!fromRaw<SensitivityLevel>(sensitivityRaw)) {
        return reason("uses a sensitivity setting this version doesn't recognize");
    }
    // Left until last, as it is the one check that walks all the points.
    return timelineProblem();
}

SessionBackupRecord::Validation SessionBackupRecord::validate(const QList<SessionBackupRecord>& records)
{
    Validation result;
    result.valid.reserve(records.size());
    // The index counts rejected records too: if the second of three is broken, `valid` holds the
    // first and third and the issue carries index 1. Repeated identifiers are not looked for here.
    for (qsizetype index = 0; index < records.size(); ++index) {
        if (auto problem = records[index].problem()) {
            result.issues.append(SessionBackupIssue{index, std::move(*problem)});
        } else {
            result.valid.append(records[index]);
        }
    }
    return result;
}

} // namespace stelvane
