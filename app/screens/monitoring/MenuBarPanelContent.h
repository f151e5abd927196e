#pragma once

#include "app/foundation/Date.h"
#include "app/model/AppConnectionState.h"
#include "app/model/GuidedStretch.h"
#include "app/model/PostureState.h"
#include "app/model/SensitivityLevel.h"
#include "app/model/StreakInfo.h"
#include "app/ui_kit/PostureGauge.h"
#include "app/ui_kit/PrimaryButton.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace stelvane {

class LocaleFormat;

// What the menu-bar panel shows, as one pure function of what it reads, so that every text,
// symbol and switch is tested without widgets.

// The session engine's values the panel reads.
struct PanelSessionValues {
    bool isMonitoring = false;
    AppConnectionState connectionState;
    // What sends head motion, when not a headset, for the status pill's help.
    std::optional<QString> motionSource{};
    PostureState postureState = PostureState::good;
    double elapsed = 0; // seconds
    qint64 warningCount = 0;
    std::optional<double> goodPostureRatio;
    double currentPitchDelta = 0; // radians, looking down positive
    double currentNeckLoadKg = 0;
    double peakNeckLoadKg = 0;
    bool breakDue = false;
    bool isOnBreak = false;
    qint64 breaksTaken = 0;
    std::optional<Date> breakStartedAt;
};

// The menu-bar model's texts and history the panel reads.
struct PanelStatusValues {
    QString title;
    QString statusMessage;
    bool canStartSession = false;
    std::optional<int> scorePercent;
    QString todayScoreText;
    StreakInfo streak;
    bool hasTodaySummary = false;
};

struct MenuBarPanelInput {
    PanelStatusValues status;
    PanelSessionValues session;
    SensitivityLevel sensitivity = SensitivityLevel::balanced;
    bool isSnoozed = false;
    // Today's resets of the daily goals.
    qint64 todayResets = 0;
    // Shown as plain text.
    std::optional<QString> storeWarning;
    // When the user last finished a break from the panel, until the footnote clears.
    std::optional<Date> breakAcknowledgedAt;
    // The app has the regular activation policy, so shortcut hints are shown.
    bool regularActivationPolicy = true;
};

// The eight figures, in the order of `MenuBarPanelContent::cells`.
enum class PanelCell { session, score, nudges, load, peak, extra, streak, today };

struct PanelCellContent {
    QString label;
    QString value; // "—" for no value
    QString accessibleLabel; // "Nudges: 3"

    friend bool operator==(const PanelCellContent&, const PanelCellContent&) = default;
};

enum class BreakCardAction { skip, start, done };

struct BreakCardButton {
    BreakCardAction action = BreakCardAction::done;
    QString title;
    QString accessibleLabel;

    friend bool operator==(const BreakCardButton&, const BreakCardButton&) = default;
};

// The movement-break card: the offer (Skip, then Start) or the running break (Done, and the
// stretch once the break has a start).
struct BreakCardContent {
    QString title;
    QString instruction;
    std::vector<BreakCardButton> buttons;
    std::optional<GuidedStretch> stretch;

    friend bool operator==(const BreakCardContent&, const BreakCardContent&) = default;
};

struct SnoozeMenuContent {
    QString title; // "Pause for" or "Snoozing"
    QString symbol;
    QString accessibleLabel;
    bool enabled = false;
    // A separator and "Resume now" follow the durations.
    bool showsResume = false;

    friend bool operator==(const SnoozeMenuContent&, const SnoozeMenuContent&) = default;
};

struct MenuBarPanelContent {
    std::optional<QString> storeWarning;
    QString title;
    QString statusMessage;
    std::optional<int> ringScore;
    QString ringContext; // "Session" while monitoring, else "Today"
    PostureGaugeInput gauge;
    // Session, Score, Nudges over Load, Peak, Extra while monitoring; else Streak and Today.
    bool showsSessionRows = false;
    std::array<PanelCellContent, 8> cells;
    AppConnectionState connectionState;
    std::optional<QString> motionSource{};
    std::optional<BreakCardContent> breakCard;
    std::optional<QString> footnote;
    PrimaryButtonContent monitoringButton;
    bool monitoringButtonEnabled = false;
    SnoozeMenuContent snooze;

    const PanelCellContent& cell(PanelCell which) const { return cells.at(static_cast<std::size_t>(which)); }

    friend bool operator==(const MenuBarPanelContent&, const MenuBarPanelContent&) = default;
};

// The gauge's upright zone in degrees, the detector's enter threshold: relaxed 35, balanced 25,
// strict 15.
double panelGaugeThreshold(SensitivityLevel sensitivity);

// "Break taken — nice reset."
QString breakAcknowledgementText();

// Everything the panel shows for `input`; masses are written for `locale`.
MenuBarPanelContent menuBarPanelContent(const MenuBarPanelInput& input, const LocaleFormat& locale);

} // namespace stelvane
