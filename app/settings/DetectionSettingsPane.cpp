/*
 * Builds the sensitivity, timing and calibration sections and ties their controls to the settings
 * model. A user's change goes through the onPick, onToggle and onStep handlers into the model's
 * bindings; refresh() carries the stored settings back into the widgets. Both combo boxes keep the
 * setting's raw value as item data, and both directions go by that data, so titles and item order
 * can change freely.
 */
#include "app/settings/DetectionSettingsPane.h"

#include "app/settings/FormStepper.h"
#include "app/settings/SettingsViewModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace stelvane {

// The `stelvane::` qualifier is required: an unqualified call would find this member first and
// recurse without end.
QString DetectionSettingsPane::sensitivityTitle(SensitivityLevel level)
{
    return stelvane::sensitivityTitle(level);
}

// `strict` leaves the switch and shares the final return, so a value outside the enum gets the
// same sentence and the function always returns text.
QString DetectionSettingsPane::sensitivityNote(SensitivityLevel level)
{
    switch (level) {
    case SensitivityLevel::relaxed:
        return QStringLiteral("Triggers only on a pronounced downward tilt.");
    case SensitivityLevel::balanced:
        return QStringLiteral("A comfortable middle ground for most people.");
    case SensitivityLevel::strict:
        break;
    }
    return QStringLiteral("Reminds you on even a slight downward tilt.");
}

QString DetectionSettingsPane::secondsText(qint64 seconds)
{
    return QStringLiteral("%1s").arg(seconds);
}

QString DetectionSettingsPane::calibrationNote(bool calibrated)
{
    return calibrated ? QStringLiteral("Recalibrate if your chair, desk or tracker position changes.")
                      : QStringLiteral("Calibrate your neutral posture before monitoring.");
}

// Creates the widgets first, then connects them, and fills them last through refresh(). Until that
// call the notes are empty and the stepper stands at its minimum of 5 seconds.
DetectionSettingsPane::DetectionSettingsPane(
    SettingsViewModel& model, std::function<void()> onCalibrate, QWidget* parent)
    : SettingsForm(model, parent)
    , m_onCalibrate(std::move(onCalibrate))
{
    setObjectName(QStringLiteral("detectionPane"));

    FormSection* sensitivity = addSection(QStringLiteral("Sensitivity"));
    m_sensitivity = new QComboBox;
    m_sensitivity->setObjectName(QStringLiteral("sensitivity"));
    // The raw value stored with each title is what the pick handler decodes and what refresh()
    // searches for.
    for (const SensitivityLevel level : allCases<SensitivityLevel>()) {
        m_sensitivity->addItem(sensitivityTitle(level), toRaw(level));
    }
    sensitivity->addLabelled(QStringLiteral("Sensitivity"), m_sensitivity);
    m_sensitivityNote = sensitivity->addNote({});
    m_sensitivityNote->setObjectName(QStringLiteral("sensitivityNote"));
    m_adaptive = sensitivity->addSwitch(QStringLiteral("Adaptive sensitivity"), QStringLiteral("adaptiveSensitivity"));
    sensitivity->addNote(
        QStringLiteral("Quietly relaxes detection when you settle or recline, reducing false nudges."));

    FormSection* timing = addSection(QStringLiteral("Timing"));
    m_delay = new QComboBox;
    m_delay->setObjectName(QStringLiteral("nudgeDelay"));
    // Text and data come from the same number: a delay of 5 seconds is listed as "5s" and carries
    // 5.
    for (const WarningDelay delay : allCases<WarningDelay>()) {
        m_delay->addItem(secondsText(seconds(delay)), seconds(delay));
    }
    timing->addLabelled(QStringLiteral("Nudge delay"), m_delay);
    // The stepper enforces the range itself, so stepping up from 15 or down from 5 changes nothing
    // and reports nothing.
    m_repeat = timing->addRow(new FormStepper({
        .minimum = minimumRepeatSeconds,
        .maximum = maximumRepeatSeconds,
        .step = 1,
        .label = [](int) { return QStringLiteral("Repeat nudge every"); },
        .valueText = [](int value) { return secondsText(value); },
    }));
    m_repeat->setObjectName(QStringLiteral("repeatInterval"));

    FormSection* calibration = addSection(QStringLiteral("Calibration"));
    auto* calibrateRow = calibration->addRow(new QWidget);
    auto* calibrateLine = new QHBoxLayout(calibrateRow);
    calibrateLine->setContentsMargins(0, 0, 0, 0);
    m_calibrationNote = new FormNote;
    m_calibrationNote->setObjectName(QStringLiteral("calibrationNote"));
    auto* calibrate = new QPushButton(QStringLiteral("Calibrate…"));
    calibrate->setObjectName(QStringLiteral("calibrate"));
    calibrateLine->addWidget(m_calibrationNote, 1, Qt::AlignVCenter);
    calibrateLine->addWidget(calibrate, 0, Qt::AlignVCenter);
    m_reset = calibration->addRow(new DestructiveButton(QStringLiteral("Reset Calibration")));
    m_reset->setObjectName(QStringLiteral("resetCalibration"));
    // A fixed size keeps the button at its natural width instead of letting it stretch across the
    // row.
    m_reset->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    using Setting = SettingsViewModel::Plain;
    // Item data that does not decode to a level is ignored, leaving the stored setting as it was.
    onPick(m_sensitivity, [](SettingsViewModel& m, const QVariant& value) {
        if (const auto level = fromRaw<SensitivityLevel>(value.toString())) {
            m.binding(Setting::sensitivity).setValue(*level);
        }
    });
    onToggle(m_adaptive, Setting::adaptiveSensitivityEnabled);
    // The seconds are turned back into a delay first; a number that matches no delay is dropped in
    // the same way.
    onPick(m_delay, [](SettingsViewModel& m, const QVariant& value) {
        if (const auto delay = warningDelayFromSeconds(value.toLongLong())) {
            m.binding(Setting::warningDelay).setValue(*delay);
        }
    });
    onStep(
        m_repeat, [](SettingsViewModel& m, int value) { m.binding(Setting::warningIntervalSeconds).setValue(value); });
    // The callback may be empty, and calling an empty std::function would throw.
    connect(calibrate, &QPushButton::clicked, this, [this] {
        if (m_onCalibrate) {
            m_onCalibrate();
        }
    });
    // No confirmation: a calibration takes a minute to redo.
    onPress(m_reset, [](SettingsViewModel& m) { m.resetCalibration(); });
    refresh();
}

// Leaves the widgets untouched once the model is gone.
void DetectionSettingsPane::refresh()
{
    const SettingsViewModel* current = liveModel();
    if (!current) {
        return;
    }
    const AppSettings& settings = current->settings();
    {
        // Setting the index in code would signal just like a user's pick and could write the value
        // back while it is being loaded. The blockers last until the closing brace, after which
        // picks are reported again.
        const QSignalBlocker sensitivityBlocker(m_sensitivity);
        // findData() gives -1 when no item carries the value, which leaves the box without a
        // selection.
        m_sensitivity->setCurrentIndex(m_sensitivity->findData(toRaw(settings.sensitivity)));
        const QSignalBlocker delayBlocker(m_delay);
        m_delay->setCurrentIndex(m_delay->findData(seconds(settings.warningDelay)));
    }
    m_sensitivityNote->setText(sensitivityNote(settings.sensitivity));
    m_adaptive->setChecked(settings.adaptiveSensitivityEnabled);
    // The stepper clamps what it shows and stays silent, so a stored 30 appears as "15s" but
    // remains 30 in the settings until the user steps.
    m_repeat->setValue(settings.warningIntervalSeconds);
    m_calibrationNote->setText(calibrationNote(settings.isCalibrated()));
    m_reset->setVisible(settings.isCalibrated());
}

} // namespace stelvane
