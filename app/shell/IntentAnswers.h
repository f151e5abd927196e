#pragma once

#include "app/model/DailyPostureSummary.h"

#include <QString>

#include <optional>
#include <utility>

namespace stelvane {

class SessionIntentControlling;

// One intent's sentence, and whether the app refused what the intent names (not calibrated, no
// head motion, no session to pause). Nothing to do, such as a stop with no session, is no
// refusal: things already stand as the intent asks.
struct IntentAnswer {
    QString sentence;
    bool refused = false;

    static IntentAnswer done(QString sentence) { return {std::move(sentence), false}; }
    static IntentAnswer refusal(QString sentence) { return {std::move(sentence), true}; }

    friend bool operator==(const IntentAnswer&, const IntentAnswer&) = default;
};

// What each shortcut intent does and the one sentence it answers. A refusal is a sentence too,
// never an error. Main thread only.
namespace intent_answers {

// Starts a session when none runs, a calibration is stored and the headset is there.
IntentAnswer startMonitoring(SessionIntentControlling& session);
// Always asks the session to stop; the sentence tells whether one was running.
IntentAnswer stopMonitoring(SessionIntentControlling& session);
// Puts a running session on a break.
IntentAnswer takeBreak(SessionIntentControlling& session);
// Today's score from today's summary, when there is one; telling it never refuses.
QString todayScore(const std::optional<DailyPostureSummary>& today);

} // namespace intent_answers

} // namespace stelvane
