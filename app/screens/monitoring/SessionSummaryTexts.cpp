/*
 * Turns a score, a session or a highlight into the summary window's strings, keeping nothing
 * between calls.
 */
#include "app/screens/monitoring/SessionSummaryTexts.h"

#include "app/model/DurationFormat.h"
#include "app/screens/monitoring/SessionCards.h"

namespace stelvane {

QString sessionVerdict(int score)
{
    // The bounds are tested from the top down, so each test needs only its lower edge: 80 fails
    // the first, passes the second and reads "Solid session". Anything under 55 falls through to
    // the last text.
    if (score >= 90) {
        return QStringLiteral("Excellent session");
    }
    if (score >= 75) {
        return QStringLiteral("Solid session");
    }
    if (score >= 55) {
        return QStringLiteral("Room to improve");
    }
    return QStringLiteral("A restless session \u2014 fresh start next time");
}

QString sessionSummarySubtitle(const PostureSession& session)
{
    return formatDuration(session.totalDuration()) + QStringLiteral(" monitored \u00B7 ")
        + sessionPercentText(session.goodFraction()) + QStringLiteral(" good posture");
}

SessionHighlightLine sessionHighlightLine(const SessionHighlight& highlight)
{
    switch (highlight.kind) {
    case SessionHighlight::Kind::longestCalmStretch: {
        const QString lead = QStringLiteral("Longest calm stretch yet: ");
        return {.text = lead + formatDuration(highlight.calmStretchSeconds) + QStringLiteral("."),
            .spoken = lead + spokenDuration(highlight.calmStretchSeconds) + QStringLiteral(".")};
    }
    // This kind carries no number to read out, so it leaves the switch and one sentence serves as
    // both shown and spoken text.
    case SessionHighlight::Kind::steadiestThisWeek:
        break;
    }
    const QString steadiest = QStringLiteral("Your steadiest session this week.");
    return {.text = steadiest, .spoken = steadiest};
}

} // namespace stelvane
