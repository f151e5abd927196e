#include "app/screen_models/MenuBarViewModel.h"

#include "app/engine/SessionStatusProviding.h"
#include "app/foundation/Angles.h"
#include "app/foundation/Rounding.h"

namespace stelvane {

namespace {

// The status item's symbol, the panel's headline and its sentence for one state.
struct StatusTexts {
    QString symbol;
    QString title;
    QString message;
};

StatusTexts postureTexts(PostureState state)
{
    switch (state) {
    case PostureState::good:
        return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("Good posture"),
            QStringLiteral("Head is nicely balanced.")};
    case PostureState::suspectedBad:
        return {QStringLiteral("arrow.down.circle"), QStringLiteral("Easing forward"),
            QStringLiteral("Your head is starting to drop.")};
    case PostureState::bad:
        return {QStringLiteral("figure.seated.side"), QStringLiteral("Looking down a while"),
            QStringLiteral("You've been looking down \u2014 time to lift your head.")};
    case PostureState::recovering:
        return {QStringLiteral("arrow.up.circle.fill"), QStringLiteral("Lifting back up"),
            QStringLiteral("Nice \u2014 settling back into a good position.")};
    }
    return postureTexts(PostureState::good);
}

// Every combination of the session's state, the calibration and the headset has its texts.
StatusTexts statusTexts(const SessionStatusProviding& session, bool calibrated)
{
    if (!session.isMonitoring()) {
        // The source's own words where it is not a headset: a busy port, a tracker to start.
        const HeadMotionOrigin origin = session.motionOrigin();
        const MotionAvailability availability = session.motionAvailability();
        const auto missingMotion = [&] {
            return StatusTexts{QStringLiteral("figure.seated.side"),
                origin.missingMotionTitle(availability).value_or(QStringLiteral("Headset not connected")),
                origin.missingMotionText(availability)
                    .value_or(QStringLiteral("Connect your headset and put it on to begin."))};
        };
        // A source that can't be used at all (a busy port, an unreadable recording) comes
        // before the calibration, as on Today: calibrating needs motion too. A headset keeps the
        // order the panel always had.
        const bool unusable
            = availability == MotionAvailability::unsupported && origin.kind != HeadMotionOrigin::Kind::headset;
        if (unusable && !session.headphonesConnected()) {
            return missingMotion();
        }
        if (!calibrated) {
            return {QStringLiteral("figure.seated.side"), QStringLiteral("Not calibrated"),
                QStringLiteral("Calibrate once to start monitoring.")};
        }
        if (session.headphonesConnected()) {
            return {QStringLiteral("figure.seated.side"), QStringLiteral("Ready to monitor"),
                QStringLiteral("Start a session whenever you settle in.")};
        }
        return missingMotion();
    }
    // A user's and the system's pause look alike.
    if (session.pauseReason()) {
        return {QStringLiteral("pause.circle"), QStringLiteral("Paused"),
            QStringLiteral("Monitoring resumes when you're back.")};
    }
    return postureTexts(session.postureState());
}

} // namespace

MenuBarViewModel::MenuBarViewModel(Sources sources, QObject* parent)
    : SessionStatusModel(sources, parent)
{
    follow();
}

QString MenuBarViewModel::statusSymbol() const
{
    return statusTexts(session(), isCalibrated()).symbol;
}

std::optional<QString> MenuBarViewModel::tiltText() const
{
    if (!session().isMonitoring() || session().pauseReason()) {
        return std::nullopt;
    }
    const std::optional<int> degrees = roundedInteger<int>(degreesFromRadians(session().currentPitchDelta()));
    if (!degrees || *degrees <= 0) {
        return std::nullopt;
    }
    return QStringLiteral("%1\u00B0").arg(*degrees);
}

QString MenuBarViewModel::title() const
{
    return statusTexts(session(), isCalibrated()).title;
}

QString MenuBarViewModel::accessibilityTitle() const
{
    if (!session().isMonitoring()) {
        return QStringLiteral("Stelvane \u2014 not monitoring");
    }
    return QStringLiteral("Stelvane \u2014 ") + title();
}

QString MenuBarViewModel::statusMessage() const
{
    return statusTexts(session(), isCalibrated()).message;
}

QString MenuBarViewModel::todayScoreText() const
{
    const std::optional<int> score = storedTodayScore();
    return score ? QStringLiteral("%1%").arg(*score) : QStringLiteral("\u2014");
}

void MenuBarViewModel::updateShown()
{
    assign(m_shown,
        Shown{.statusSymbol = statusSymbol(),
            .tiltText = tiltText(),
            .title = title(),
            .accessibilityTitle = accessibilityTitle(),
            .statusMessage = statusMessage(),
            .canStartSession = canStartSession(),
            .scorePercent = scorePercent(),
            .todayScoreText = todayScoreText()});
}

} // namespace stelvane
