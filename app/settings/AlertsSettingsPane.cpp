/*
 * Lays out the sound, notification, summary and break controls once, then keeps them in step with
 * the settings and the notification permission. User input goes through handlers into the settings
 * model, and refresh() carries the stored values back to the widgets. Where setting a widget could
 * look like user input, that pass blocks the widget's signals, so a refresh does not write
 * settings. The permission row is a small table from status to symbol, sentence and action; the
 * action is remembered for the button until the next refresh.
 */
#include "app/settings/AlertsSettingsPane.h"

#include "app/foundation/Clock.h"
#include "app/foundation/Rounding.h"
#include "app/model/HourOfDayText.h"
#include "app/services/NotificationProviding.h"
#include "app/settings/FormStepper.h"
#include "app/settings/SettingsViewModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace stelvane {

namespace {

// The volume slider's steps from silent to full.
constexpr int volumeSteps = 100;
constexpr int symbolSize = 14;
// The hour the streak reminder comes at.
constexpr int streakReminderHour = 19;
// Rounds before clamping: 0.29 x 100 is slightly below 29 in floating point, and cutting it off
// would show 28. A volume of 1.7 gives 170 and is clamped to 100; one that yields no integer shows
// as silent.
int sliderValue(double volume)
{
    return std::clamp(roundedInteger<int>(volume * volumeSteps).value_or(0), 0, volumeSteps);
}

} // namespace

// A permission not yet asked for does not count as blocked, so the switches stay usable before the
// desktop has been asked.
bool AlertsSettingsPane::isBlocked(NotificationAuthorization status)
{
    return status == NotificationAuthorization::denied || status == NotificationAuthorization::unavailable;
}

// The action and its title belong together: the status without an action has an empty title, and
// refresh() hides the button for it.
AlertsSettingsPane::PermissionRow AlertsSettingsPane::permissionRow(NotificationAuthorization status)
{
    const QString openSettings = QStringLiteral("Open Notification Settings");
    switch (status) {
    case NotificationAuthorization::notDetermined:
        return {QStringLiteral("bell.badge"), Color::cautionOrange,
            QStringLiteral("Your desktop hasn't been asked for permission yet, so nothing can be delivered."),
            PermissionAction::requestPermission, QStringLiteral("Allow Notifications…")};
    case NotificationAuthorization::authorized:
        return {QStringLiteral("checkmark.circle.fill"), Color::goodGreen,
            QStringLiteral("Your desktop is allowing Stelvane's notifications."), PermissionAction::openSettings,
            openSettings};
    case NotificationAuthorization::denied:
        return {QStringLiteral("bell.slash.fill"), Color::cautionOrange,
            QStringLiteral("Notifications are turned off for Stelvane in your desktop's notification settings, so "
                           "none of the options below can be delivered until you turn them back on."),
            PermissionAction::openSettings, openSettings};
    case NotificationAuthorization::unavailable:
        // The row for a missing service stands after the switch, so the function also returns
        // something for a value outside the listed ones.
        break;
    }
    return {QStringLiteral("exclamationmark.triangle.fill"), Color::secondaryLabel,
        QStringLiteral("Stelvane can't post notifications: no notification service is running on this desktop."),
        std::nullopt, {}};
}

QString AlertsSettingsPane::cueSoundTitle(BeepSound sound)
{
    switch (sound) {
    case BeepSound::subtle:
        return QStringLiteral("Subtle");
    case BeepSound::chime:
        return QStringLiteral("Chime");
    case BeepSound::marimba:
        return QStringLiteral("Marimba");
    case BeepSound::pluck:
        return QStringLiteral("Pluck");
    case BeepSound::ping:
        return QStringLiteral("Ping");
    case BeepSound::strong:
        break;
    }
    return QStringLiteral("Strong");
}

QString AlertsSettingsPane::streakNote(const QString& hourText)
{
    return QStringLiteral("One quiet note at %1 on days your streak is still waiting for a session.").arg(hourText);
}

// The order matters: widgets first, then handlers, then one refresh(). The refresh uses the member
// widgets unchecked and fills those created empty here, such as the permission symbol, its
// sentence and the streak note.
AlertsSettingsPane::AlertsSettingsPane(SettingsViewModel& model, const KitEnvironment& kit, QWidget* parent)
    : SettingsForm(model, parent)
{
    setObjectName(QStringLiteral("alertsPane"));
    using Setting = SettingsViewModel::Plain;

    // --- Sound
    FormSection* sound = addSection(QStringLiteral("Sound"));
    m_sound = sound->addSwitch(
        QStringLiteral("Play a cue when you've looked down a while"), QStringLiteral("soundEnabled"));
    m_cueSound = new QComboBox;
    m_cueSound->setObjectName(QStringLiteral("cueSound"));
    // The raw value travels with the item as its data. Picking and refreshing both go by that
    // data, so titles and order can change without touching what is stored.
    for (const BeepSound cue : allCases<BeepSound>()) {
        m_cueSound->addItem(cueSoundTitle(cue), toRaw(cue));
    }
    m_cueSoundRow = sound->addLabelled(QStringLiteral("Cue sound"), m_cueSound);

    m_volumeRow = sound->addRow(new QWidget);
    m_volumeRow->setObjectName(QStringLiteral("volumeRow"));
    auto* volumeLine = new QHBoxLayout(m_volumeRow);
    volumeLine->setContentsMargins(0, 0, 0, 0);
    m_volume = new QSlider(Qt::Horizontal);
    m_volume->setObjectName(QStringLiteral("cueVolume"));
    // The range and the divisor in the volume handler are the same constant; with different values
    // the stored volume would no longer span 0 to 1.
    m_volume->setRange(0, volumeSteps);
    m_volume->setAccessibleName(QStringLiteral("Cue volume"));
    auto* preview = new QPushButton(QStringLiteral("Preview"));
    preview->setObjectName(QStringLiteral("preview"));
    volumeLine->addWidget(new SymbolLabel(kit, QStringLiteral("speaker.fill"), Color::secondaryLabel, symbolSize));
    volumeLine->addWidget(m_volume, 1);
    volumeLine->addWidget(
        new SymbolLabel(kit, QStringLiteral("speaker.wave.3.fill"), Color::secondaryLabel, symbolSize));
    volumeLine->addSpacing(6);
    volumeLine->addWidget(preview);

    sound->addNote(
        QStringLiteral("The cue is mixed over your music, calls or video — nothing is ever paused or muted."));
    m_dim
        = sound->addSwitch(QStringLiteral("Briefly dim system volume around the cue"), QStringLiteral("audioDucking"));
    sound->addNote(QStringLiteral("Stelvane can only dim the whole system output briefly around the cue, so "
                                  "everything playing dips with it. Leave this off to keep your music completely "
                                  "untouched."));

    // --- Notifications
    FormSection* notifications = addSection(QStringLiteral("Notifications"));
    notifications->setObjectName(QStringLiteral("notificationsSection"));
    m_notifications = notifications->addSwitch(QStringLiteral("Show notifications"), QStringLiteral("notifications"));
    notifications->addNote(QStringLiteral("Posture nudges, movement breaks and a recap when a session ends."));

    auto* permission = notifications->addRow(new QWidget);
    permission->setObjectName(QStringLiteral("permissionRow"));
    auto* permissionColumn = new QVBoxLayout(permission);
    permissionColumn->setContentsMargins(0, 0, 0, 0);
    permissionColumn->setSpacing(6);
    auto* permissionLabel = new QHBoxLayout;
    permissionLabel->setSpacing(6);
    // Created without a symbol, because the permission status decides it; the sentence and the
    // button title wait for refresh() in the same way.
    m_permissionSymbol = new SymbolLabel(kit, {}, Color::secondaryLabel, symbolSize);
    m_permissionSentence = new FormNote;
    m_permissionSentence->setObjectName(QStringLiteral("permissionSentence"));
    permissionLabel->addWidget(m_permissionSymbol, 0, Qt::AlignTop);
    permissionLabel->addWidget(m_permissionSentence, 1);
    permissionColumn->addLayout(permissionLabel);
    m_permissionButton = new LinkButton({});
    m_permissionButton->setObjectName(QStringLiteral("permissionButton"));
    permissionColumn->addWidget(m_permissionButton, 0, Qt::AlignLeft);

    m_dailyReminder = notifications->addSwitch(QStringLiteral("Daily reminder"), QStringLiteral("dailyReminder"));
    m_reminderTime = new QTimeEdit;
    m_reminderTime->setObjectName(QStringLiteral("reminderTime"));
    m_reminderTimeRow = notifications->addLabelled(QStringLiteral("Remind me at"), m_reminderTime);
    m_streakReminder = notifications->addSwitch(QStringLiteral("Streak reminder"), QStringLiteral("streakReminder"));
    m_streakNote = notifications->addNote({});
    m_streakNote->setObjectName(QStringLiteral("streakNote"));

    // --- After a session
    FormSection* after = addSection(QStringLiteral("After a session"));
    m_summary
        = after->addSwitch(QStringLiteral("Show a summary when a session ends"), QStringLiteral("sessionSummary"));
    after->addNote(QStringLiteral("A short recap window with your score, upright and look-down time, and estimated "
                                  "neck load. Very short or aborted sessions are skipped."));

    // --- Movement breaks
    FormSection* breaks = addSection(QStringLiteral("Movement breaks"));
    breaks->setObjectName(QStringLiteral("breaksSection"));
    m_breaks = breaks->addSwitch(QStringLiteral("Prompt me to move"), QStringLiteral("breakReminders"));
    m_breaksBlockedNote
        = breaks->addNote(QStringLiteral("Notifications are off, so break prompts appear only in the tray panel."));
    m_breaksBlockedNote->setObjectName(QStringLiteral("breaksBlockedNote"));
    // The stepper works in whole minutes and gets its text from the function, so a value of 45
    // reads "Every 45 min".
    m_breakInterval = breaks->addRow(new FormStepper({
        .minimum = minimumBreakMinutes,
        .maximum = maximumBreakMinutes,
        .step = breakMinutesStep,
        .label = [](int minutes) { return QStringLiteral("Every %1 min").arg(minutes); },
    }));
    m_breakInterval->setObjectName(QStringLiteral("breakInterval"));
    breaks->addNote(QStringLiteral("A gentle nudge to stand up and reset during long stretches of sitting, with a "
                                   "short guided stretch. The best posture is your next posture."));

    onToggle(m_sound, Setting::soundEnabled);
    onPick(m_cueSound, [](SettingsViewModel& m, const QVariant& value) {
        // Data that names no known sound is ignored, and the stored cue stays as it was.
        if (const auto cue = fromRaw<BeepSound>(value.toString())) {
            m.binding(Setting::beepSound).setValue(*cue);
        }
    });
    // Follows the slider as it moves; a refresh would fight the drag, so none runs here.
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        if (SettingsViewModel* current = liveModel()) {
            // The cast keeps the division in floating point: 37 becomes 0.37, where integer
            // division would give 0 for every position below 100.
            current->binding(Setting::cueVolume).setValue(static_cast<double>(value) / volumeSteps);
        }
    });
    onPress(preview, [](SettingsViewModel& m) { m.previewSound(); });
    onToggle(m_dim, Setting::audioDuckingEnabled);
    onToggle(m_notifications, [](SettingsViewModel& m, bool on) { m.setNotificationsEnabled(on); });
    onToggle(m_dailyReminder, [](SettingsViewModel& m, bool on) { m.setRemindersEnabled(on); });
    // The model holds the reminder as a date, so the time is placed on a fixed reference day with
    // the model's calendar. If the calendar yields no date, the stored time is left alone. Reading
    // back in refresh() uses just the hour and the minute.
    connect(m_reminderTime, &QTimeEdit::timeChanged, this, [this](QTime time) {
        SettingsViewModel* current = liveModel();
        if (!current) {
            return;
        }
        if (const auto date = current->calendar().date(SettingsViewModel::timeOfDayReference, time)) {
            current->setReminderTime(*date);
        }
    });
    onToggle(m_streakReminder, Setting::streakReminderEnabled);
    connect(m_permissionButton, &LinkButton::clicked, this, &AlertsSettingsPane::runPermissionAction);
    onToggle(m_summary, Setting::showSessionSummaryOnStop);
    onToggle(m_breaks, Setting::breakRemindersEnabled);
    onStep(m_breakInterval,
        [](SettingsViewModel& m, int minutes) { m.binding(Setting::breakIntervalMinutes).setValue(minutes); });
    // The permission can change without any setting changing, so the provider's signal needs its
    // own way into refresh().
    connect(
        &model.notifications(), &NotificationProviding::authorizationStatusChanged, this, &AlertsSettingsPane::refresh);
    refresh();
}

// The permission can be changed in the desktop's settings while the pane is hidden, so it is asked
// for again on each show event. A changed status then comes back through the provider's signal.
void AlertsSettingsPane::showEvent(QShowEvent* event)
{
    SettingsForm::showEvent(event);
    if (SettingsViewModel* current = liveModel()) {
        current->refreshNotificationAuthorization();
    }
}

// Runs the action stored by the last refresh instead of working it out from the current status, so
// a press does what the button's title said. Without a stored action or a live model it does
// nothing.
void AlertsSettingsPane::runPermissionAction()
{
    SettingsViewModel* current = liveModel();
    if (!current || !m_permissionAction) {
        return;
    }
    if (*m_permissionAction == PermissionAction::requestPermission) {
        current->requestNotificationAuthorization();
    } else {
        current->notifications().openNotificationSettings();
    }
}

// Copies the model's state into the widgets and can be run at any time. The model is read afresh
// on each run; without one the widgets keep what they show. Switches that cannot take effect are
// disabled but still show their stored value.
void AlertsSettingsPane::refresh()
{
    const SettingsViewModel* current = liveModel();
    if (!current) {
        return;
    }
    const AppSettings& settings = current->settings();
    const NotificationProviding& provider = current->notifications();
    const NotificationAuthorization status = provider.authorizationStatus();
    const bool blocked = isBlocked(status);
    const Calendar calendar = current->calendar();

    m_sound->setChecked(settings.soundEnabled);
    {
        // Selecting the stored sound is not a user's choice, so the box stays silent meanwhile. A
        // value not in the list makes findData() return -1, which leaves the box without a
        // selection.
        const QSignalBlocker blocker(m_cueSound);
        m_cueSound->setCurrentIndex(m_cueSound->findData(toRaw(settings.beepSound)));
    }
    m_cueSoundRow->setEnabled(settings.soundEnabled);
    // While the handle is held the slider is ahead of any refresh, and setting it would pull it
    // from under the pointer. The blocker guards the stored precision: a volume of 0.254 shows as
    // 25, and without it the handler would store 0.25.
    if (!m_volume->isSliderDown()) {
        const QSignalBlocker blocker(m_volume);
        m_volume->setValue(sliderValue(settings.cueVolume));
    }
    m_volumeRow->setEnabled(settings.soundEnabled);
    m_dim->setChecked(settings.audioDuckingEnabled);

    m_notifications->setChecked(settings.notificationsEnabled);
    m_notifications->setEnabled(!blocked);
    const PermissionRow row = permissionRow(status);
    m_permissionSymbol->setSymbol(row.symbol, row.tint);
    m_permissionSentence->setText(row.sentence);
    // Stored in the same pass that sets the title, so the button's text and what it does cannot
    // drift apart.
    m_permissionAction = row.action;
    m_permissionButton->setText(row.actionTitle);
    m_permissionButton->setVisible(row.action.has_value());
    // An empty action compares unequal to openSettings and leaves the button enabled, which has no
    // effect because it is hidden then. A permission request stays enabled even where the settings
    // cannot be opened.
    m_permissionButton->setEnabled(
        row.action != PermissionAction::openSettings || provider.canOpenNotificationSettings());
    // The title may have changed length, so the layout is told to ask for the button's size again.
    m_permissionButton->updateGeometry();

    m_dailyReminder->setChecked(settings.remindersEnabled);
    m_dailyReminder->setEnabled(!blocked);
    m_reminderTimeRow->setVisible(settings.remindersEnabled);
    {
        // Only what differs is set: a time being typed keeps its section and cursor.
        const QSignalBlocker blocker(m_reminderTime);
        const QLocale& locale = calendar.locale();
        if (m_reminderTime->locale() != locale) {
            m_reminderTime->setLocale(locale);
        }
        // The format comes from the calendar's locale, so the field follows its 12- or 24-hour
        // habit.
        if (const QString format = locale.timeFormat(QLocale::ShortFormat); m_reminderTime->displayFormat() != format) {
            m_reminderTime->setDisplayFormat(format);
        }
        const auto parts = calendar.components(current->reminderTime());
        // If the calendar gives no components, the default QTime is invalid and the field keeps
        // its time. Seconds are dropped: 19:30:45 is compared and shown as 19:30.
        if (const QTime time = parts ? QTime(parts->hour, parts->minute) : QTime();
            time.isValid() && time != m_reminderTime->time()) {
            m_reminderTime->setTime(time);
        }
    }
    m_streakReminder->setChecked(settings.streakReminderEnabled);
    // Depends on the notifications switch as well as the permission, unlike the daily reminder
    // above, which stays usable with that switch off.
    m_streakReminder->setEnabled(!blocked && settings.notificationsEnabled);
    // Written again on each refresh, because the hour's wording depends on the calendar, which may
    // have changed since.
    m_streakNote->setText(streakNote(hourOfDayText(streakReminderHour, current->clock().now(), calendar)));

    m_summary->setChecked(settings.showSessionSummaryOnStop);
    m_breaks->setChecked(settings.breakRemindersEnabled);
    // The note needs both conditions: with prompts off there is nothing to explain, and with
    // notifications allowed it would be untrue.
    m_breaksBlockedNote->setVisible(blocked && settings.breakRemindersEnabled);
    m_breakInterval->setVisible(settings.breakRemindersEnabled);
    // The interval is set even while the stepper is hidden, so it already shows the stored minutes
    // when prompts are switched on.
    m_breakInterval->setValue(settings.breakIntervalMinutes);
}

} // namespace stelvane
