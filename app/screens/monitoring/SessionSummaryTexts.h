#pragma once

#include "app/model/PostureSession.h"
#include "app/screen_models/SessionSummaryStats.h"

#include <QString>

namespace stelvane {

// The texts of the session summary window, pure functions of the finished session.

// The verdict by score: "Excellent session" from 90, "Solid session" from 75, "Room to
// improve" from 55, below that the restless one.
QString sessionVerdict(int score);

// "25m monitored · 80% good posture"; the share reads "—" when it is not a number.
QString sessionSummarySubtitle(const PostureSession& session);

// The highlight line as shown, with the compact duration ("Longest calm stretch yet: 12m."),
// and as read aloud, with the duration in words ("… yet: 12 minutes.").
struct SessionHighlightLine {
    QString text;
    QString spoken;

    friend bool operator==(const SessionHighlightLine&, const SessionHighlightLine&) = default;
};

SessionHighlightLine sessionHighlightLine(const SessionHighlight& highlight);

} // namespace stelvane
