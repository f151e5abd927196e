#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/LocaleFormat.h"
#include "app/model/PostureSession.h"
#include "app/model/SeriesSpeech.h"
#include "app/model/SessionSample.h"

#include <QList>
#include <QString>

#include <optional>

namespace stelvane {

class HistoryStore;

// How a session compares with the sessions before it.
struct SessionComparisons {
    // The scores of the other sessions that started in the seven days before this one, in the
    // order the store gives them.
    QList<int> weekScores;
    // How many other sessions started before this one.
    qint64 earlierSessionCount = 0;
    // The longest good streak among those, in seconds; 0 when there are none.
    double bestEarlierCalmStretch = 0.0;

    friend bool operator==(const SessionComparisons&, const SessionComparisons&) = default;
};

// The one distinction a finished session may earn.
struct SessionHighlight {
    enum class Kind {
        longestCalmStretch, // its longest good streak beats every earlier session's
        steadiestThisWeek, // it scored above every other session of the past seven days
    };

    static SessionHighlight longestCalmStretch(double seconds) { return {Kind::longestCalmStretch, seconds}; }
    static SessionHighlight steadiestThisWeek() { return {Kind::steadiestThisWeek, 0.0}; }

    Kind kind = Kind::steadiestThisWeek;
    double calmStretchSeconds = 0.0; // of a longest calm stretch

    friend bool operator==(const SessionHighlight&, const SessionHighlight&) = default;
};

// One finished session as the session screens and the summary show it: the record, its
// recorded series decoded once (copies share it) and, for comparisons, the history it came
// from. Main thread only; the history must outlive it.
class SessionSummaryStats {
public:
    explicit SessionSummaryStats(PostureSession session, const HistoryStore* history = nullptr);

    const PostureSession& session() const { return m_session; }
    const HistoryStore* history() const { return m_history; }
    // Empty when nothing was recorded or the series does not decode.
    const QList<SessionSample>& samples() const { return m_samples; }

    int score() const { return m_session.score(); }
    // The largest load of the series, or the average load without one.
    double peakNeckLoadKg() const;
    // The peak as "~12 kg est." and its part above the neutral load as "+~7 kg".
    QString estimatedLoadText(const LocaleFormat& locale) const;
    QString addedLoadText(const LocaleFormat& locale) const;

    // What a timeline chart of the session shows, in words for assistive technology: when its
    // readings run (seconds into the session), their average, their highest (the first reading
    // holding it) and lowest values, then the time in good posture and the time looking down.
    // The tilt is read in degrees, the load above neutral as an estimate in the locale's unit.
    QString timelineDescription(SeriesMeasure measure, const LocaleFormat& locale) const;

    // Reads the comparison from the history, with "seven days before" taken in `calendar` (by
    // default the history's own). Without a history, or for each read that fails, the figures
    // stay empty: a comparison never fails.
    SessionComparisons loadComparisons() const;
    SessionComparisons loadComparisons(const Calendar& calendar) const;
    // What the session earned against `comparisons`, if anything: only a session scoring at
    // least 90 with no nudges, and never the first session of all.
    std::optional<SessionHighlight> highlight(const SessionComparisons& comparisons) const;

private:
    PostureSession m_session;
    const HistoryStore* m_history = nullptr;
    QList<SessionSample> m_samples;
};

// Seconds in words for assistive technology: "1 hour 1 minute", "59 seconds". Seconds are
// dropped once there are minutes or hours; less than half a second, or a value that is not a
// finite number of seconds, reads "0 seconds".
QString spokenDuration(double seconds);

} // namespace stelvane
