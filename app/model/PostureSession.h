#pragma once

#include "app/foundation/Date.h"
#include "app/model/NeckLoad.h"
#include "app/model/SensitivityLevel.h"
#include "app/model/SessionSample.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

class QTimeZone;

namespace stelvane {

class LocaleFormat;

// The stored record of one finished monitoring session, one row of the session store.
// Build it with designated initialisers; members left out keep the stored defaults below.
// Records have no value equality: two rows with equal fields are still two sessions, and
// the identity lists and look-ups use is `id` (which the store does not keep unique).
// Readers learn about changes through the history's revision counter, not per record.
struct PostureSession {
    // Neck load of an upright head, the stored default of averageNeckLoadKg.
    static constexpr double neutralNeckLoadKg = stelvane::neutralNeckLoadKg;

    QUuid id = QUuid::createUuid();
    Date startDate = Date::distantPast();
    Date endDate = Date::distantPast();
    double goodPostureDuration = 0.0; // seconds
    double poorPostureDuration = 0.0; // seconds
    qint64 warningCount = 0;
    double longestGoodStreak = 0.0; // seconds
    double longestPoorStreak = 0.0; // seconds
    double averagePitchDelta = 0.0; // radians above the calibrated baseline
    QString sensitivityRaw = toRaw(SensitivityLevel::balanced);
    double averageNeckLoadKg = neutralNeckLoadKg;
    // The recorded series as SessionSample::encodeSeries writes it; empty means no points.
    QByteArray sampleSeriesData{};
    qint64 breaksTaken = 0;

    // Monitored seconds.
    double totalDuration() const { return goodPostureDuration + poorPostureDuration; }
    // Good share of monitored time; with nothing monitored, 1 unless a nudge was given.
    double goodFraction() const;
    // The good fraction in percent: postureScore of the session's times, and with nothing
    // monitored 100 unless a nudge was given; 0 when the share is not a finite number.
    int score() const;
    // Balanced for any text that is not a raw value.
    SensitivityLevel sensitivity() const;
    // Decoded on every call; empty when the series is empty or malformed.
    QList<SessionSample> samples() const;

    // The largest load of the recorded series, or the average load when nothing was recorded
    // or the series does not decode. Decodes the series on every call.
    double peakNeckLoadKg() const;

    // The peak neck load as "~12 kg est." in the locale's unit (pounds for the US system);
    // "—" when the peak is not finite.
    QString estimatedLoadText(const LocaleFormat& locale) const;
    // The peak above the neutral load as "+~7 kg", at least zero; "—" when it is not finite.
    QString addedLoadText(const LocaleFormat& locale) const;
    // The same two texts over the average load.
    QString averageLoadText(const LocaleFormat& locale) const;
    QString averageAddedLoadText(const LocaleFormat& locale) const;

    // "Jun 20, 9:05 AM – 9:35 AM": the start's month, day and time, then the end's time, each
    // in the locale's own order and clock, on the wall clock of `zone`.
    QString timeRangeText(const LocaleFormat& locale, const QTimeZone& zone) const;
    // "12° down": the average tilt in whole degrees, a tilt up reading 0; "—" when the stored
    // average is not a finite number.
    QString averageTiltText() const;
    // How many nudges the session needed, as a sentence.
    QString nudgeSentence() const;
};

// The largest load among `samples`, or `averageKg` when there are none.
double peakNeckLoadKg(const QList<SessionSample>& samples, double averageKg);

// A neck load in kg as "~12 kg est."; "—" when it is not finite.
QString estimatedNeckLoadText(double kg, const LocaleFormat& locale);

// The part of a neck load in kg above the neutral load as "+~7 kg", at least zero; "—" when
// the load is not finite, as the load itself shows.
QString addedNeckLoadText(double kg, const LocaleFormat& locale);

// The same identifier and the same stored fields: how observed lists of records compare, so an
// edited record counts as a change. A NaN in either counts as a change.
bool sameValue(const PostureSession& a, const PostureSession& b);

} // namespace stelvane
