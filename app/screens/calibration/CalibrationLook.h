#pragma once

#include "app/model/PostureContext.h"
#include "app/ui_kit/PrimaryButton.h"
#include "shared/Color.h"

#include <QString>

#include <optional>

namespace stelvane {

class CalibrationViewModel;

// The calibration screen's three states.
enum class CalibrationScreenState { calibrating, success, unavailable };

// Unavailable while the model explains why motion cannot be used, success after a stored
// capture, calibrating otherwise.
CalibrationScreenState calibrationScreenState(const CalibrationViewModel& model);

// Teal: the screen's accent (the symbols, the capture buttons, the position label).
inline constexpr DynamicColor calibrationTeal = Color::accentTeal;

// The symbol of a position: the seated figure, the bed, or a question mark when the head is in
// no calibrated position.
QString positionSymbol(PostureContext context);
// "Upright" or "Lying down"; none for uncalibrated.
std::optional<QString> positionTitle(PostureContext context);

// The live angle: the raw head pitch (radians, looking down positive) in whole degrees with
// its sign always written ("+6°", "-11°"), or "—" without a reading.
QString angleReadoutText(std::optional<double> pitch);

// One capture button as drawn: "Hold still…" with the hourglass while its capture runs, the
// title with "  ✓" in green once its position has a stored direction, else the title; teal
// otherwise.
struct CalibrateButtonLook {
    PrimaryButtonContent content;
    DynamicColor tint = calibrationTeal;
};

CalibrateButtonLook calibrateButtonLook(const QString& title, const QString& symbol, bool done, bool capturing);
// The button of `target` ("Calibrate Sitting" for upright, "Calibrate Lying Down" for
// reclined) as the model stands.
CalibrateButtonLook calibrateButtonLook(const CalibrationViewModel& model, PostureContext target);
// Both capture buttons take a capture: motion is available and none runs.
bool capturesEnabled(const CalibrationViewModel& model);

// "Upright calibrated" or "Lying down calibrated", after the position captured last.
QString successTitle(PostureContext target);
// Whether both positions are calibrated decides the sentence under the title.
QString successMessage(bool bothCalibrated);

} // namespace stelvane
