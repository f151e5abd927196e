#pragma once

#include "app/model/AppearanceMode.h"
#include "app/settings/SettingsForm.h"

class QCheckBox;
class QComboBox;

namespace stelvane {

class LinkButton;
class SettingsViewModel;

// The first settings tab: the theme, menu-bar-only mode, launch at login with the login
// item's explanation and a shortcut to its folder, starting on a headset, and pausing while
// nobody is at the computer. It keeps no state: every control shows the model's settings and
// writes through the model; changes from anywhere update the controls in place.
class GeneralSettingsPane final : public SettingsForm {
    Q_OBJECT
public:
    explicit GeneralSettingsPane(SettingsViewModel& model, bool hasTrayHost, QWidget* parent = nullptr);

    // Menu-bar-only mode needs a tray to live in; without one the switch is disabled and its
    // stored value kept.
    void setTrayHost(bool present);

    static QString themeTitle(AppearanceMode mode);
    static QString themeNote(AppearanceMode mode);

private:
    void refresh() override;

    bool m_hasTrayHost = false;
    QComboBox* m_theme = nullptr;
    FormNote* m_themeNote = nullptr;
    QCheckBox* m_menuBarOnly = nullptr;
    QCheckBox* m_launchAtLogin = nullptr;
    QWidget* m_loginMessageRow = nullptr;
    FormNote* m_loginMessage = nullptr;
    QCheckBox* m_autoStart = nullptr;
    QCheckBox* m_pauseWhenLocked = nullptr;
};

} // namespace stelvane
