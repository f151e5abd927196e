#include "app/screen_models/MenuBarViewModel.h"

#include "app/engine/SessionStatusProviding.h"
#include "app/foundation/Angles.h"
#include "app/foundation/Rounding.h"

namespace stelvane {

namespace {

// The status item's symbol, the panel's headline and its sentence for one state.
struct StatusTexts {
    const char16_t* symbol;
    const char16_t* title;
    const char16_t* message;
};

StatusTexts postureTexts(PostureState state)
{
    switch (state) {
    case PostureState::good:
        return {u"checkmark.circle.fill", u"Good posture", u"Head is nicely balanced."};
    case PostureState::suspectedBad:
        return {u"arrow.down.circle", u"Easing forward", u"Your head is starting to drop."};
    case PostureState::bad:
        return {
            u"figure.seated.side", u"Looking down a while", u"You've been looking down \u2014 time to lift your head."};
    case PostureState::recovering:
        return {u"arrow.up.circle.fill", u"Lifting back up", u"Nice \u2014 settling back into a good position."};
    }
    return postureTexts(PostureState::good);
}

// Every combination of the session's state, the calibration and the headset has its texts.
StatusTexts statusTexts(const SessionStatusProviding& session, bool calibrated)
{
    if (!session.isMonitoring()) {
        if (!calibrated) {
            return {u"figure.seated.side", u"Not calibrated", u"Calibrate once to start monitoring."};
        }
        if (session.headphonesConnected()) {
            return {u"figure.seated.side", u"Ready to monitor", u"Start a session whenever you settle in."};
        }
        return {u"figure.seated.side", u"Headset not connected", u"Connect your headset and put it on to begin."};
    }
    // A user's and the system's pause look alike.
    if (session.pauseReason()) {
        return {u"pause.circle", u"Paused", u"Monitoring resumes when you're back."};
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
    return QString::fromUtf16(statusTexts(session(), isCalibrated()).symbol);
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
    return QString::fromUtf16(statusTexts(session(), isCalibrated()).title);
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
    return QString::fromUtf16(statusTexts(session(), isCalibrated()).message);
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
