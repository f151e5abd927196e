/*
 * Maps the calibration model to what the screen shows: its state, symbols, titles and button
 * looks. The functions keep nothing between calls, so widgets simply call them again on each
 * refresh. What a button says and whether it can be pressed are decided separately, by
 * calibrateButtonLook and capturesEnabled.
 */
#include "app/screens/calibration/CalibrationLook.h"

#include "app/foundation/Angles.h"
#include "app/screen_models/CalibrationViewModel.h"
#include "app/services/MotionAvailability.h"
#include "app/ui_kit/PostureGauge.h"

namespace stelvane {

CalibrationScreenState calibrationScreenState(const CalibrationViewModel& model)
{
    // Guidance is tested first, so it wins even over a success phase.
    if (model.guidanceText()) {
        return CalibrationScreenState::unavailable;
    }
    return model.phase() == CalibrationViewModel::Phase::success ? CalibrationScreenState::success
                                                                 : CalibrationScreenState::calibrating;
}

QString positionSymbol(PostureContext context)
{
    switch (context) {
    case PostureContext::upright:
        return QStringLiteral("figure.seated.side");
    case PostureContext::reclined:
        return QStringLiteral("bed.double");
    case PostureContext::uncalibrated:
        break;
    }
    return QStringLiteral("questionmark.circle");
}

std::optional<QString> positionTitle(PostureContext context)
{
    switch (context) {
    case PostureContext::upright:
        return QStringLiteral("Upright");
    case PostureContext::reclined:
        return QStringLiteral("Lying down");
    case PostureContext::uncalibrated:
        break;
    }
    return std::nullopt;
}

QString angleReadoutText(std::optional<double> pitch)
{
    // Only an empty optional means no reading; a pitch of 0.0 is still written in degrees.
    return pitch ? signedDegreesText(degreesFromRadians(*pitch)) : QStringLiteral("\u2014");
}

// A running capture is tested before a stored direction, so calibrating a position again shows the
// hourglass in place of its check mark.
CalibrateButtonLook calibrateButtonLook(const QString& title, const QString& symbol, bool done, bool capturing)
{
    if (capturing) {
        return {.content = {.title = QStringLiteral("Hold still\u2026"), .symbol = QStringLiteral("hourglass")}};
    }
    if (done) {
        return {.content = {.title = title + QStringLiteral("  \u2713"), .symbol = symbol}, .tint = Color::goodGreen};
    }
    return {.content = {.title = title, .symbol = symbol}};
}

CalibrateButtonLook calibrateButtonLook(const CalibrationViewModel& model, PostureContext target)
{
    const bool reclined = target == PostureContext::reclined;
    const PostureCalibration& stored = model.calibration();
    // With sitting stored and a capture of lying down running, the sitting button keeps its title
    // with the check mark and the lying button reads "Hold still…". The target has to match, or
    // both would show the hourglass.
    return calibrateButtonLook(reclined ? QStringLiteral("Calibrate Lying Down") : QStringLiteral("Calibrate Sitting"),
        positionSymbol(reclined ? PostureContext::reclined : PostureContext::upright),
        (reclined ? stored.reclined : stored.upright).has_value(),
        model.phase() == CalibrationViewModel::Phase::capturing && model.captureTarget() == target);
}

bool capturesEnabled(const CalibrationViewModel& model)
{
    return model.availability() == MotionAvailability::available
        && model.phase() != CalibrationViewModel::Phase::capturing;
}

QString successTitle(PostureContext target)
{
    // Every target other than reclined is treated as upright, so a title is always found and the
    // empty fallback is not reached.
    return positionTitle(target == PostureContext::reclined ? PostureContext::reclined : PostureContext::upright)
               .value_or(QString())
        + QStringLiteral(" calibrated");
}

QString successMessage(bool bothCalibrated)
{
    return bothCalibrated ? QStringLiteral("Stelvane knows your neutral whether you're sitting or lying down.")
                          : QStringLiteral("Nice. Calibrate your other resting position too for full coverage.");
}

} // namespace stelvane
