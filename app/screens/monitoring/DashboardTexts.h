#pragma once

#include "app/model/AppConnectionState.h"
#include "app/model/PostureState.h"
#include "app/services/HeadMotionOrigin.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/StatCard.h"
#include "shared/Color.h"

#include <QString>

#include <optional>
#include <vector>

namespace stelvane {

class DashboardViewModel;

// What the Today screen shows, as pure functions of the model and the live session, so that
// the texts are tested without widgets.

// The sentence under "Check again"; only while no head motion can arrive (disconnected, or an
// error of any kind). It says how head motion reaches the app from `origin`, or why it can't
// while the source cannot be used (`availability` unsupported).
std::optional<QString> dashboardHardwareText(const AppConnectionState& state, const HeadMotionOrigin& origin = {},
    MotionAvailability availability = MotionAvailability::noDevice);

// "Ready when you are, Ann", or without a name "Ready when you are". The name is shown as it
// stands.
QString dashboardGreeting(const std::optional<QString>& name);
// Why a session cannot start, or the sentence on quiet background monitoring.
QString dashboardReadinessHint(const std::optional<QString>& startBlockedReason);

// What the Today screen's start controls do.
enum class DashboardAction { calibrate, start, stop };

// The toolbar's third item: Stop while monitoring, Calibrate before a calibration, else Start,
// enabled only when a session can start.
struct DashboardToolbarAction {
    DashboardAction action = DashboardAction::start;
    QString title;
    QString symbol;
    QString toolTip;
    bool enabled = true;

    friend bool operator==(const DashboardToolbarAction&, const DashboardToolbarAction&) = default;
};
DashboardToolbarAction dashboardToolbarAction(
    bool monitoring, bool calibrated, bool canStartSession, const std::optional<QString>& startBlockedReason);

// The readiness card's button: Calibrate before a calibration, else Start Monitoring, enabled
// only when a session can start. The hint is the shortcut as the desktop writes it.
struct DashboardReadinessButton {
    DashboardAction action = DashboardAction::start;
    PrimaryButtonContent content;
    bool enabled = true;

    friend bool operator==(const DashboardReadinessButton&, const DashboardReadinessButton&) = default;
};
DashboardReadinessButton dashboardReadinessButton(bool calibrated, bool canStartSession);

// The live strip's posture line: "Good posture" with the check in green, and so on.
struct PostureStateLabel {
    QString title;
    QString symbol;
    DynamicColor color;

    friend bool operator==(const PostureStateLabel&, const PostureStateLabel&) = default;
};
PostureStateLabel postureStateLabel(PostureState state);

// The six tiles: the week's score, monitored time, nudges, the streak, the best streak and
// today's added load, all of regular density.
std::vector<StatCardContent> dashboardStatTiles(const DashboardViewModel& model);

// One figure of the live strip.
struct LiveSessionMetric {
    QString title;
    QString value;
    QString toolTip;

    friend bool operator==(const LiveSessionMetric&, const LiveSessionMetric&) = default;
};
// Score ("—" before 20 s of measured time), load, peak and the load above neutral.
std::vector<LiveSessionMetric> liveSessionMetrics(const DashboardViewModel& model, std::optional<double> goodRatio);

// "Posture score" card's second line: "No sessions yet" or "Today".
QString dashboardScoreSubtitle(const DashboardViewModel& model);

} // namespace stelvane
