/*
 * Carries out each shortcut intent on the session and words the outcome as one sentence. The
 * functions keep no state: they read the session, act on it, and where the outcome can vary they
 * read it again, so the answer tells what happened rather than what was asked. The score is worded
 * from the summary alone.
 */
#include "app/shell/IntentAnswers.h"

#include "app/engine/SessionIntentControlling.h"
#include "app/storage/SettingsStore.h"

#include <algorithm>

namespace stelvane::intent_answers {

IntentAnswer startMonitoring(SessionIntentControlling& session)
{
    if (session.isMonitoring()) {
        return IntentAnswer::done(QStringLiteral("Stelvane is already monitoring your posture."));
    }
    // Calibration is checked before the headset, so with both lacking the user is told to
    // calibrate first.
    if (!session.settingsStore().settings().isCalibrated()) {
        return IntentAnswer::refusal(QStringLiteral("Open Stelvane and calibrate your posture first."));
    }
    const HeadMotionOrigin origin = session.motionOrigin();
    if (!session.headphonesConnected()) {
        // The motion origin's own explanation comes first; the general headset sentence stands in
        // when it has none.
        return IntentAnswer::refusal(origin.missingMotionText(session.motionAvailability())
                .value_or(QStringLiteral("Connect your head-tracking headset to this computer first \u2014 posture "
                                         "monitoring needs head motion from your headset.")));
    }
    session.startMonitoring();
    // The engine has settled the start, or its refusal, by the time it returns.
    return session.isMonitoring()
        ? IntentAnswer::done(QStringLiteral("Posture monitoring started."))
        : IntentAnswer::refusal(QStringLiteral("Stelvane couldn't start: %1 isn't sending head motion yet.")
                  .arg(origin.sourcePhrase().value_or(QStringLiteral("your headset"))));
}

IntentAnswer stopMonitoring(SessionIntentControlling& session)
{
    // Worded before the stop, since afterwards isMonitoring could no longer tell whether a session
    // had been running.
    const QString answer = session.isMonitoring() ? QStringLiteral("Posture monitoring stopped.")
                                                  : QStringLiteral("No posture session was running.");
    session.stopMonitoring();
    return IntentAnswer::done(answer);
}

IntentAnswer takeBreak(SessionIntentControlling& session)
{
    if (!session.isMonitoring()) {
        return IntentAnswer::refusal(QStringLiteral("No posture session is running, so there's nothing to pause."));
    }
    // A second request leaves the current break as it is and still counts as done, not refused.
    if (session.isOnBreak()) {
        return IntentAnswer::done(
            QStringLiteral("You're already on a break. Click Done in the tray when you're back."));
    }
    session.startBreak();
    // A session already paused (a snooze, the screen lock) starts no break, but it rests all the same.
    return IntentAnswer::done(session.isOnBreak()
            ? QStringLiteral("Break started. Monitoring is paused \u2014 try the stretch in the tray, then click Done.")
            : QStringLiteral("Monitoring is already paused, so enjoy the break."));
}

QString todayScore(const std::optional<DailyPostureSummary>& today)
{
    if (!today) {
        return QStringLiteral("No score yet today. Start a session and it'll appear here.");
    }
    // Keeps the sentence within 0% to 100%: a score of 104 would read as 100%.
    return QStringLiteral("Today's posture score is %1%.").arg(std::clamp(today->score(), 0, 100));
}

} // namespace stelvane::intent_answers
