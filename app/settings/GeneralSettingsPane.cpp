/*
 * Builds the general settings tab and keeps its controls in step with the settings model. The
 * constructor adds the rows, ties the user's signals to calls on the model and ends with a first
 * `refresh`. From then on data runs in a circle: a click or a pick goes to the model, and
 * `refresh` copies the model's values back into the widgets. Whether a tray exists is the one
 * input that comes from outside the model, and it decides only whether the tray switch is enabled.
 */
#include "app/settings/GeneralSettingsPane.h"

#include "app/services/LoginItemControlling.h"
#include "app/settings/SettingsViewModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace stelvane {

QString GeneralSettingsPane::themeTitle(AppearanceMode mode)
{
    // The last mode breaks out to the return after the switch, so a string comes back even for a
    // value outside the three cases.
    switch (mode) {
    case AppearanceMode::system:
        return QStringLiteral("Match System");
    case AppearanceMode::light:
        return QStringLiteral("Light");
    case AppearanceMode::dark:
        break;
    }
    return QStringLiteral("Dark");
}

QString GeneralSettingsPane::themeNote(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system:
        return QStringLiteral("Stelvane follows your computer's appearance, and switches with it.");
    case AppearanceMode::light:
        return QStringLiteral("Stelvane always uses the light appearance, even when your computer is dark.");
    case AppearanceMode::dark:
        break;
    }
    return QStringLiteral("Stelvane always uses the dark appearance, even when your computer is light.");
}

GeneralSettingsPane::GeneralSettingsPane(SettingsViewModel& model, bool hasTrayHost, QWidget* parent)
    : SettingsForm(model, parent)
    , m_hasTrayHost(hasTrayHost)
{
    setObjectName(QStringLiteral("generalPane"));

    FormSection* appearance = addSection(QStringLiteral("Appearance"));
    m_theme = new QComboBox;
    m_theme->setObjectName(QStringLiteral("theme"));
    for (const AppearanceMode mode : allCases<AppearanceMode>()) {
        // The raw value is stored as the entry's item data. `refresh` finds the entry by it and
        // the pick handler turns it back into a mode, so neither depends on the order of the
        // entries.
        m_theme->addItem(themeTitle(mode), toRaw(mode));
    }
    appearance->addLabelled(QStringLiteral("Theme"), m_theme);
    // Starts empty; `refresh` fills in the note that fits the current theme.
    m_themeNote = appearance->addNote({});
    m_themeNote->setObjectName(QStringLiteral("themeNote"));
    m_menuBarOnly
        = appearance->addSwitch(QStringLiteral("Tray only (hide taskbar icon)"), QStringLiteral("menuBarOnly"));
    appearance->addNote(QStringLiteral(
        "Stelvane keeps monitoring either way. Closing the window never stops a session or quits the app."));

    FormSection* startup = addSection(QStringLiteral("Startup"));
    m_launchAtLogin = startup->addSwitch(QStringLiteral("Launch Stelvane at login"), QStringLiteral("launchAtLogin"));
    // The message and its link share one row widget, so `refresh` can hide both with a single
    // call.
    m_loginMessageRow = startup->addRow(new QWidget);
    m_loginMessageRow->setObjectName(QStringLiteral("loginItemMessageRow"));
    auto* messageLine = new QHBoxLayout(m_loginMessageRow);
    messageLine->setContentsMargins(0, 0, 0, 0);
    messageLine->setSpacing(8);
    m_loginMessage = new FormNote;
    m_loginMessage->setObjectName(QStringLiteral("loginItemMessage"));
    auto* openLoginItems = new LinkButton(QStringLiteral("Open Autostart Folder"));
    openLoginItems->setObjectName(QStringLiteral("openLoginItems"));
    // The stretch of 1 gives the note all the width the link leaves, and there the note wraps.
    messageLine->addWidget(m_loginMessage, 1, Qt::AlignTop);
    messageLine->addWidget(openLoginItems, 0, Qt::AlignTop);
    m_autoStart = startup->addSwitch(
        QStringLiteral("Start monitoring when a headset connects"), QStringLiteral("autoStartOnConnect"));

    FormSection* idle = addSection(QStringLiteral("Idle"));
    m_pauseWhenLocked = idle->addSwitch(
        QStringLiteral("Pause while the screen is locked or asleep"), QStringLiteral("pauseWhenLocked"));
    idle->addNote(QStringLiteral("Alerts are always suppressed when nobody is at the computer."));

    using Setting = SettingsViewModel::Plain;
    onPick(m_theme, [](SettingsViewModel& m, const QVariant& value) {
        // A raw value that matches no mode writes nothing; the refresh that follows puts the
        // picker back on the stored mode.
        if (const auto mode = fromRaw<AppearanceMode>(value.toString())) {
            m.setAppearanceMode(*mode);
        }
    });
    onToggle(m_menuBarOnly, [](SettingsViewModel& m, bool on) { m.setMenuBarOnlyMode(on); });
    onToggle(m_launchAtLogin, [](SettingsViewModel& m, bool on) { m.setLaunchAtLogin(on); });
    onPress(openLoginItems, [](SettingsViewModel& m) { m.loginItem().openSystemSettings(); });
    onToggle(m_autoStart, Setting::autoStartOnConnect);
    onToggle(m_pauseWhenLocked, Setting::pauseWhenLocked);
    // The login-item message is the model's own value.
    connect(&model, &SettingsViewModel::changed, this, &GeneralSettingsPane::refresh);
    // Comes last because `refresh` uses every control without a null check. The base constructor
    // cannot do this, as `refresh` is still pure virtual there.
    refresh();
}

void GeneralSettingsPane::setTrayHost(bool present)
{
    m_hasTrayHost = present;
    // The switch's enabled state is set in `refresh`, so storing the flag alone would change
    // nothing on screen.
    refresh();
}

void GeneralSettingsPane::refresh()
{
    // Once the model is gone the controls keep what they last showed.
    const SettingsViewModel* current = liveModel();
    if (!current) {
        return;
    }
    const AppSettings& settings = current->settings();
    {
        // Changing the index in code emits currentIndexChanged, which the blocker silences until
        // the end of this scope. A raw value without an entry gives index -1, which leaves the
        // picker with no selection.
        const QSignalBlocker blocker(m_theme);
        m_theme->setCurrentIndex(m_theme->findData(toRaw(settings.appearanceMode)));
    }
    m_themeNote->setText(themeNote(settings.appearanceMode));
    // setChecked can emit toggled but not clicked, and `onToggle` listens to clicked, so these
    // calls do not reach the model.
    m_menuBarOnly->setChecked(settings.menuBarOnlyMode);
    m_menuBarOnly->setEnabled(m_hasTrayHost);
    m_launchAtLogin->setChecked(settings.launchAtLoginEnabled);
    const std::optional<QString>& message = current->loginItemMessage();
    m_loginMessage->setText(message.value_or(QString()));
    m_loginMessageRow->setVisible(message.has_value());
    m_autoStart->setChecked(settings.autoStartOnConnect);
    m_pauseWhenLocked->setChecked(settings.pauseWhenLocked);
}

} // namespace stelvane
