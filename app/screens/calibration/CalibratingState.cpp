/*
 * Builds the column of the calibrating state once, then refreshes its changing parts in place from
 * the model. The buttons only start a capture on the model, and the widget does not listen to the
 * model itself, so showModel has to be called after a change for it to appear. Symbols, titles and
 * button looks come from the helper functions shared with the success state.
 */
#include "app/screens/calibration/CalibratingState.h"

#include "app/screen_models/CalibrationViewModel.h"
#include "app/screens/calibration/CalibrationLook.h"
#include "app/screens/calibration/CalibrationStateLayout.h"
#include "app/screens/calibration/CalibrationSymbolView.h"
#include "app/screens/calibration/SymbolTextLabel.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/PrimaryButton.h"
#include "shared/TypeRamp.h"

namespace stelvane {

namespace {

constexpr int spacing = 22;
constexpr int textSpacing = 8;
constexpr int readoutSpacing = 6;
constexpr int buttonSpacing = 10;

// The button starts without content or parent: showModel gives it its look, and the stack it is
// placed in adopts it.
PrimaryButton* captureButton(const KitEnvironment& kit, const char* name)
{
    auto* button = new PrimaryButton(kit, {});
    button->setObjectName(QString::fromLatin1(name));
    button->setFillsWidth(true);
    return button;
}

void showLook(PrimaryButton& button, const CalibrateButtonLook& look, bool enabled)
{
    button.setContent(look.content);
    button.setTint(look.tint);
    button.setEnabled(enabled);
}

} // namespace

// The parts are created without a parent. Adding them to the layout, directly or through a stack,
// makes them descendants of this widget, which then deletes them. The model is held by reference
// and must outlive the widget.
CalibratingState::CalibratingState(const KitEnvironment& kit, CalibrationViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_symbol(new CalibrationSymbolView(kit, positionSymbol(PostureContext::uncalibrated), calibrationTeal))
    , m_angle(new KitTextBlock({}, TypeRamp::displayNumber(), Color::primaryLabel, Qt::AlignHCenter))
    , m_position(new SymbolTextLabel(kit, TypeRamp::font(TextStyle::caption, FontWeight::medium), calibrationTeal))
    , m_failure(new SymbolTextLabel(kit, TypeRamp::font(TextStyle::callout), Color::cautionOrange))
    , m_sitting(captureButton(kit, "calibrateSitting"))
    , m_lying(captureButton(kit, "calibrateLyingDown"))
{
    m_symbol->setObjectName(QStringLiteral("positionSymbol"));
    m_angle->setObjectName(QStringLiteral("angleValue"));
    m_position->setObjectName(QStringLiteral("positionLabel"));
    m_failure->setObjectName(QStringLiteral("failureMessage"));

    // The title, instructions and caption never change, so they are not kept as members.
    auto* title = new KitTextBlock(QStringLiteral("Settle into position, then calibrate"),
        TypeRamp::font(TextStyle::title3, FontWeight::semibold), Color::primaryLabel, Qt::AlignHCenter);
    auto* instructions = new KitTextBlock(
        QStringLiteral("Sit the way you normally work and look straight ahead. Calibrate sitting and lying down "
                       "separately so Stelvane knows your neutral in either position."),
        TypeRamp::font(TextStyle::callout), Color::secondaryLabel, Qt::AlignHCenter);
    auto* caption = new KitTextBlock(QStringLiteral("Current angle").toUpper(),
        TypeRamp::font(TextStyle::caption, FontWeight::semibold), Color::secondaryLabel, Qt::AlignHCenter);

    auto* layout = new CalibrationStateLayout(this, spacing);
    layout->addCentred(m_symbol);
    layout->addFull(calibrationStack(textSpacing, {title, instructions}));
    layout->addFull(calibrationStack(readoutSpacing, {caption, m_angle, m_position}));
    layout->addFull(m_failure);
    layout->addFull(calibrationStack(buttonSpacing, {m_sitting, m_lying}));
    layout->finish();

    // With this widget as the context, the connection ends when the widget is destroyed.
    connect(m_sitting, &QAbstractButton::clicked, this, [this] { m_model.startCapture(PostureContext::upright); });
    connect(m_lying, &QAbstractButton::clicked, this, [this] { m_model.startCapture(PostureContext::reclined); });
    // Fills the angle and the buttons, which were created empty, and hides the labels that have
    // nothing to say before the first show.
    showModel();
}

void CalibratingState::showModel()
{
    const PostureContext context = m_model.detectedContext();
    m_symbol->setSymbol(positionSymbol(context));
    m_symbol->setPulsing(m_model.phase() == CalibrationViewModel::Phase::capturing);

    const QString angle = angleReadoutText(m_model.currentPitch());
    // Pitch changes that leave the readout the same touch neither the label nor its accessible
    // description. The first call gets through because the block starts empty while the readout is
    // at least a dash.
    if (m_angle->text() != angle) {
        m_angle->setText(angle);
        Accessibility::describe(
            *m_angle, {.name = QStringLiteral("Current angle"), .value = angle}, QAccessible::StaticText);
    }
    const std::optional<QString> position = positionTitle(context);
    // Uncalibrated has no title, so the label gets an empty text and the next line hides it; the
    // large symbol still shows the question mark.
    m_position->setContent(positionSymbol(context), position.value_or(QString()));
    m_position->setVisible(position.has_value());

    const std::optional<QString>& failure = m_model.failureMessage();
    m_failure->setContent(QStringLiteral("exclamationmark.circle"), failure.value_or(QString()));
    // Hiding the message also takes its gap out of the column, since the layout counts only parts
    // that are not hidden.
    m_failure->setVisible(failure.has_value());

    // One flag serves both buttons: while sitting is captured, lying down is disabled too, though
    // only the sitting button says to hold still.
    const bool enabled = capturesEnabled(m_model);
    showLook(*m_sitting, calibrateButtonLook(m_model, PostureContext::upright), enabled);
    showLook(*m_lying, calibrateButtonLook(m_model, PostureContext::reclined), enabled);
}

} // namespace stelvane
