#pragma once

#include "app/model/DailyPostureSummary.h"

#include <QString>

#include <optional>

namespace stelvane {

class SessionIntentControlling;

// What each shortcut intent does and the one sentence it answers. A refusal is a sentence too,
// never an error. Main thread only.
namespace intent_answers {

// Starts a session when none runs, a calibration is stored and the headset is there.
QString startMonitoring(SessionIntentControlling& session);
// Always asks the session to stop; the sentence tells whether one was running.
QString stopMonitoring(SessionIntentControlling& session);
// Puts a running session on a break.
QString takeBreak(SessionIntentControlling& session);
// Today's score from today's summary, when there is one.
QString todayScore(const std::optional<DailyPostureSummary>& today);

} // namespace intent_answers

} // namespace stelvane
