/*
 * Renders the calibration model as text and passes button presses back to it. The model's changed
 * signal leads to showModel, which redraws the whole screen from the model's current state, so
 * nothing is cached here but m_open. That flag pairs each begin() with one end(), whether the
 * screen is hidden or deleted first. The model is held through a QPointer, and code that uses it
 * later checks that it still exists.
 */
#include "app/shell/CalibrationPlaceholder.h"

#include "app/foundation/Angles.h"
#include "app/foundation/Rounding.h"
#include "app/screen_models/CalibrationViewModel.h"
#include "app/services/MotionAvailability.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace stelvane {

namespace {

QLabel* wrappedLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    // Without this Qt guesses the format, and a message that looks like markup would be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CalibrationPlaceholder::CalibrationPlaceholder(CalibrationViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_pitch(wrappedLabel(this))
    , m_position(wrappedLabel(this))
    , m_guidance(wrappedLabel(this))
    , m_status(wrappedLabel(this))
    , m_sitting(new QPushButton(QStringLiteral("Calibrate Sitting"), this))
    , m_lying(new QPushButton(QStringLiteral("Calibrate Lying Down"), this))
{
    setObjectName(QStringLiteral("calibrationPlaceholder"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_sitting);
    buttons->addWidget(m_lying);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pitch);
    layout->addWidget(m_position);
    layout->addWidget(m_guidance);
    layout->addWidget(m_status);
    layout->addStretch();
    layout->addLayout(buttons);

    // The press only starts the capture; the labels and buttons follow when the model reports a
    // change.
    connect(m_sitting, &QPushButton::clicked, this, [this] {
        if (m_model) {
            m_model->startCapture(PostureContext::upright);
        }
    });
    connect(m_lying, &QPushButton::clicked, this, [this] {
        if (m_model) {
            m_model->startCapture(PostureContext::reclined);
        }
    });
    connect(&model, &CalibrationViewModel::changed, this, &CalibrationPlaceholder::showModel);
    // Fills the labels at once, since no change has been signalled yet.
    showModel();
}

CalibrationPlaceholder::~CalibrationPlaceholder()
{
    // When QWidget's destructor runs, this class's hideEvent can no longer be reached, so a screen
    // deleted while shown must end its calibration here. After an ordinary hide this does nothing.
    endCalibration();
}

QString CalibrationPlaceholder::pitchText(std::optional<double> radians)
{
    // For example, 0.21 radians is about 12.03 degrees and shows as 12°. An empty result from the
    // rounding gives the same dash as a missing reading.
    const std::optional<qint64> degrees = radians ? roundedInteger<qint64>(degreesFromRadians(*radians)) : std::nullopt;
    return QStringLiteral("Head pitch: %1")
        .arg(degrees ? QStringLiteral("%1\u00B0").arg(*degrees) : QStringLiteral("\u2014"));
}

QString CalibrationPlaceholder::positionText(PostureContext context)
{
    switch (context) {
    case PostureContext::upright:
        return QStringLiteral("Position: sitting");
    case PostureContext::reclined:
        return QStringLiteral("Position: lying down");
    case PostureContext::uncalibrated:
        break;
    }
    return QStringLiteral("Position: not calibrated");
}

void CalibrationPlaceholder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored.
    // m_open keeps a repeated show from beginning twice.
    if (m_model && !m_open && !event->spontaneous()) {
        m_open = true;
        m_model->begin();
    }
}

void CalibrationPlaceholder::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        endCalibration();
    }
}

void CalibrationPlaceholder::endCalibration()
{
    if (m_model && m_open) {
        // Cleared before the call, so that a hide arriving from within end() finds nothing left to
        // end.
        m_open = false;
        m_model->end();
    }
}

void CalibrationPlaceholder::showModel()
{
    if (!m_model) {
        return;
    }
    const CalibrationViewModel& model = *m_model;
    m_pitch->setText(pitchText(model.currentPitch()));
    m_position->setText(positionText(model.detectedContext()));
    m_guidance->setText(model.guidanceText().value_or(QString()));
    // Hidden, not just blank, so the layout gives the row no space.
    m_guidance->setVisible(model.guidanceText().has_value());
    QString status;
    switch (model.phase()) {
    case CalibrationViewModel::Phase::idle:
        // Idle covers both a fresh screen, with no message, and a failed capture, with its reason.
        status = model.failureMessage().value_or(QString());
        break;
    case CalibrationViewModel::Phase::capturing:
        status = QStringLiteral("Hold still\u2026");
        break;
    case CalibrationViewModel::Phase::success:
        status = QStringLiteral("Calibration saved.");
        break;
    }
    m_status->setText(status);
    // The buttons are off during a capture, so a second one can't be started over it from here.
    const bool canCapture = model.availability() == MotionAvailability::available
        && model.phase() != CalibrationViewModel::Phase::capturing;
    m_sitting->setEnabled(canCapture);
    m_lying->setEnabled(canCapture);
}

} // namespace stelvane
