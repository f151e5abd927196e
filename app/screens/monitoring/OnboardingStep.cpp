/*
 * Picks the symbol name, title and body for a welcome step with a single switch. Of the five
 * steps, only the hardware and privacy steps read the context: one for the origin of head motion,
 * the other for whether sync is available. Nothing is kept between calls, so a caller whose
 * context has changed must ask again to get the new words.
 */
#include "app/screens/monitoring/OnboardingStep.h"

namespace stelvane {

namespace {

// Where head motion comes from when it is not a headset's own sensors.
QString motionSourceText(const HeadMotionOrigin& origin)
{
    // Only a recording has a branch of its own; other kinds fall through to the tracker text with
    // its port. The caller leaves the headset kind out beforehand, because that text would not fit
    // a headset.
    if (origin.kind == HeadMotionOrigin::Kind::recording) {
        return QStringLiteral("On this computer it comes from the recording %1").arg(origin.recordingName);
    }
    return QStringLiteral("On this computer it comes from a head tracker sending \u201CUDP over network\u201D "
                          "poses to 127.0.0.1:%1, or from a recording replayed with --motion-replay")
        .arg(origin.port);
}

} // namespace

OnboardingStepContent onboardingStepContent(OnboardingStep step, const OnboardingContext& context)
{
    // There is no default label, so a compiler that checks enum switches can report a new step
    // that has no case.
    switch (step) {
    case OnboardingStep::welcome:
        return {
            .symbol = QStringLiteral("figure.seated.side"),
            .title = QStringLiteral("A calmer way to sit tall"),
            .body = QStringLiteral("Stelvane is a gentle desk-wellness coach. It notices when your head drifts down "
                                   "for a while and offers a quiet nudge to reset \u2014 no pressure, no judgment."),
        };
    case OnboardingStep::hardware:
        if (context.motionOrigin.kind != HeadMotionOrigin::Kind::headset) {
            // The origin sentence is inserted whole into the outer text, so a "%1" inside a
            // recording's name stays as it is.
            return {
                .symbol = QStringLiteral("headphones"),
                .title = QStringLiteral("Powered by head tracking"),
                .body = QStringLiteral("Posture is sensed from the motion of your head. %1 \u2014 Stelvane does the "
                                       "rest.")
                    .arg(motionSourceText(context.motionOrigin)),
            };
        }
        return {
            .symbol = QStringLiteral("headphones"),
            .title = QStringLiteral("Powered by your headset"),
            .body = QStringLiteral("Posture is sensed from the motion of head-tracking headphones. Put your headset "
                                   "on and make it the active output for this computer \u2014 Stelvane does the "
                                   "rest."),
        };
    case OnboardingStep::privacy:
        // A default context has sync off and so gets the wording without iCloud.
        return {
            .symbol = QStringLiteral("lock.shield"),
            .title = QStringLiteral("Private by design"),
            .body = context.isSyncAvailable
                ? QStringLiteral("No microphone, no camera, no analytics. Your history is kept on this computer, "
                                 "and syncs to your private iCloud only if you turn it on.")
                : QStringLiteral(
                      "No microphone, no camera, no analytics. Your history and settings stay on this computer."),
        };
    case OnboardingStep::notifications:
        return {
            .symbol = QStringLiteral("bell.badge"),
            .title = QStringLiteral("A quiet word, now and then"),
            .body = QStringLiteral("With your permission, Stelvane can send a gentle nudge when your head has been "
                                   "down a while, suggest a movement break, and recap a session when it ends. "
                                   "That's all \u2014 never a stream of alerts."),
        };
    case OnboardingStep::ready:
        // Leaves the switch for the return below, so the function also returns content for a value
        // that matches no case.
        break;
    }
    return {
        .symbol = QStringLiteral("menubar.arrow.up.rectangle"),
        .title = QStringLiteral("Always there, never in the way"),
        .body = QStringLiteral("Stelvane lives in your tray and keeps monitoring while you work in other apps. "
                               "Your music, calls and videos keep playing \u2014 you'll only hear a short, soft cue."),
    };
}

} // namespace stelvane
