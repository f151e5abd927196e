/*
 * Turns one input snapshot into the complete panel content, with no widgets and no state kept
 * between calls. menuBarPanelContent() fills the plain fields itself and leaves the figures, the
 * break card, the footnote and the snooze menu to one helper each. Each helper settles its own
 * priorities from the same input, so the parts agree with each other. The result can be compared
 * as a value, which lets a caller skip an update that changes nothing.
 */
#include "app/screens/monitoring/MenuBarPanelContent.h"

#include "app/foundation/Angles.h"
#include "app/foundation/Saturating.h"
#include "app/model/DurationFormat.h"
#include "app/model/PostureSession.h"
#include "app/screens/monitoring/DashboardTexts.h"
#include "app/ui_kit/KitText.h"
#include "shared/PostureFormat.h"

#include <QKeySequence>

namespace stelvane {

namespace {

// The accessible text is joined first, because label and value are moved from in the return
// statement.
PanelCellContent cell(QString label, QString value)
{
    QString accessible = label + QStringLiteral(": ") + value;
    return {.label = std::move(label), .value = std::move(value), .accessibleLabel = std::move(accessible)};
}

// Returns the cells in the order of PanelCell, which MenuBarPanelContent::cell() uses as an index;
// moving an entry here without the enum would show a figure under the wrong name. The six session
// figures keep the unknown text unless a session is monitored, while Streak and Today are filled
// either way.
std::array<PanelCellContent, 8> cellsOf(const MenuBarPanelInput& input, const LocaleFormat& locale)
{
    const PanelSessionValues& session = input.session;
    const bool monitoring = session.isMonitoring;
    QString elapsed = PostureFormat::unknownText();
    QString score = PostureFormat::unknownText();
    QString nudges = PostureFormat::unknownText();
    QString load = PostureFormat::unknownText();
    QString peak = PostureFormat::unknownText();
    QString extra = PostureFormat::unknownText();
    if (monitoring) {
        elapsed = formatClock(session.elapsed);
        // A session can be running without a ratio yet; the score then stays unknown rather than
        // reading as zero.
        score = PostureFormat::qualityPercentValue(session.goodPostureRatio).value_or(PostureFormat::unknownText());
        nudges = QString::number(session.warningCount);
        load = estimatedNeckLoadText(session.currentNeckLoadKg, locale);
        peak = estimatedNeckLoadText(session.peakNeckLoadKg, locale);
        // Only the load the tilt adds; an unknown load reads "—" here as in Load.
        extra = addedNeckLoadText(session.currentNeckLoadKg, locale);
    }
    return {
        cell(QStringLiteral("Session"), std::move(elapsed)),
        cell(QStringLiteral("Score"), std::move(score)),
        cell(QStringLiteral("Nudges"), std::move(nudges)),
        cell(QStringLiteral("Load"), std::move(load)),
        cell(QStringLiteral("Peak"), std::move(peak)),
        cell(QStringLiteral("Extra"), std::move(extra)),
        cell(QStringLiteral("Streak"), streakDaysText(input.status.streak.current)),
        cell(QStringLiteral("Today"), input.status.todayScoreText),
    };
}

// Picks one line by priority: the break acknowledgement first, even during a session, then nothing
// while monitoring, then the idle texts. With a grace day used and a summary for today, the
// rest-day line wins because it is tested first.
std::optional<QString> footnoteOf(const MenuBarPanelInput& input)
{
    if (input.breakAcknowledgedAt) {
        return breakAcknowledgementText();
    }
    if (input.session.isMonitoring) {
        return std::nullopt;
    }
    const StreakInfo& streak = input.status.streak;
    if (streak.usedGraceDay) {
        return QStringLiteral("A rest day kept your streak.");
    }
    if (input.status.hasTodaySummary) {
        return QStringLiteral("Today's score so far.");
    }
    if (streak.current > 0) {
        return QStringLiteral("Your streak is safe.");
    }
    return QStringLiteral("Nothing measured yet today.");
}

// A running break is tested before a due one, so if both flags are set the card offers Done and
// not Skip and Start. Neither flag means no card.
std::optional<BreakCardContent> breakCardOf(const MenuBarPanelInput& input)
{
    const PanelSessionValues& session = input.session;
    if (session.isOnBreak) {
        std::optional<GuidedStretch> stretch;
        // The stretch needs the start time, so a break without one still gets its card and Done
        // button. With 2 breaks taken and 3 resets today the index is 5.
        if (session.breakStartedAt) {
            // Successive breaks, and breaks on a day with more resets, walk through the catalogue.
            const qint64 index = saturatingAdd(session.breaksTaken, input.todayResets);
            stretch = GuidedStretch{.stretch = GuidedStretch::stretchAt(index), .startedAt = *session.breakStartedAt};
        }
        return BreakCardContent{
            .title = QStringLiteral("On a break"),
            .instruction = QStringLiteral("Monitoring is paused. Click Done when you're back."),
            .buttons = {{BreakCardAction::done, QStringLiteral("Done"),
                QStringLiteral("Done \u2014 break taken, resume monitoring")}},
            .stretch = std::move(stretch),
        };
    }
    if (!session.breakDue) {
        return std::nullopt;
    }
    return BreakCardContent{
        .title = QStringLiteral("Time to move"),
        .instruction = QStringLiteral("Stand up and stretch for a moment."),
        .buttons = {{BreakCardAction::skip, QStringLiteral("Skip"), QStringLiteral("Skip this break")},
            {BreakCardAction::start, QStringLiteral("Start"), QStringLiteral("Start break and pause monitoring")}},
        .stretch = std::nullopt,
    };
}

// The button stays enabled during a snooze even when monitoring is off, since otherwise its Resume
// entry could not be reached.
SnoozeMenuContent snoozeOf(const MenuBarPanelInput& input)
{
    const bool snoozed = input.isSnoozed;
    return {
        .title = snoozed ? QStringLiteral("Snoozing") : QStringLiteral("Pause for"),
        .symbol = snoozed ? QStringLiteral("pause.circle.fill") : QStringLiteral("pause"),
        .accessibleLabel = snoozed ? QStringLiteral("Snoozing. Choose a pause duration or resume now.")
                                   : QStringLiteral("Pause monitoring for a chosen duration"),
        .enabled = input.session.isMonitoring || snoozed,
        .showsResume = snoozed,
    };
}

} // namespace

// Balanced leaves the switch and shares the final return, so a value outside the enumerators also
// gets 25. Without a default label, compilers can warn when a new level is not handled here.
double panelGaugeThreshold(SensitivityLevel sensitivity)
{
    switch (sensitivity) {
    case SensitivityLevel::relaxed:
        return 35;
    case SensitivityLevel::balanced:
        break;
    case SensitivityLevel::strict:
        return 15;
    }
    return 25;
}

QString breakAcknowledgementText()
{
    return QStringLiteral("Break taken \u2014 nice reset.");
}

MenuBarPanelContent menuBarPanelContent(const MenuBarPanelInput& input, const LocaleFormat& locale)
{
    const PanelSessionValues& session = input.session;
    const bool monitoring = session.isMonitoring;
    const PostureState posture = session.postureState;
    std::optional<QString> hint;
    // The hint stays empty without the regular activation policy; the button's title and symbol do
    // not depend on it.
    if (input.regularActivationPolicy) {
        hint = shortcutText(QKeySequence(Qt::CTRL | Qt::Key_R));
    }
    // Recovering counts as poor for the gauge, so its colour state does not clear until the
    // posture has left both states. The pitch arrives in radians and is converted here, because
    // threshold and range are in degrees. The monitoring button ignores canStartSession while a
    // session runs: stopping must remain possible even when a new start would be refused.
    return {
        .storeWarning = input.storeWarning,
        .title = input.status.title,
        .statusMessage = input.status.statusMessage,
        .ringScore = input.status.scorePercent,
        .ringContext = monitoring ? QStringLiteral("Session") : QStringLiteral("Today"),
        .gauge = {.angleDegrees = degreesFromRadians(session.currentPitchDelta),
            .thresholdDegrees = panelGaugeThreshold(input.sensitivity),
            .rangeDegrees = 45,
            .isPoor = posture == PostureState::bad || posture == PostureState::recovering,
            .trackHeight = 10,
            .showsValue = false},
        .showsSessionRows = monitoring,
        .cells = cellsOf(input, locale),
        .connectionState = session.connectionState,
        .motionSource = session.motionSource,
        .breakCard = breakCardOf(input),
        .footnote = footnoteOf(input),
        .monitoringButton
        = {.title = monitoring ? QStringLiteral("Stop Monitoring") : QStringLiteral("Start Monitoring"),
            .symbol = monitoring ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"),
            .shortcutHint = std::move(hint)},
        .monitoringButtonEnabled = monitoring || input.status.canStartSession,
        .snooze = snoozeOf(input),
    };
}

} // namespace stelvane
