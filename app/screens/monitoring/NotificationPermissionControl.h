#pragma once

#include "app/services/NotificationAuthorization.h"
#include "shared/Color.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace stelvane {

class KitEnvironment;
class KitTextBlock;
class NotificationProviding;
class PrimaryButton;
class SettingsViewModel;
class TextButton;

// What the permission row shows for one state, top to bottom: the "Allow Notifications"
// button, or a status label (symbol, text and colour); then a note; then the link to the
// desktop's notification settings.
struct NotificationPermissionContent {
    bool allowButton = false;
    struct Status {
        QString symbol;
        QString text;
        DynamicColor color;
    };
    std::optional<Status> status = std::nullopt;
    QString note;
    bool settingsLink = false;
};

NotificationPermissionContent notificationPermissionContent(NotificationAuthorization status);

// The permission row of the welcome flow's notifications step. It follows the provider's status
// in place; "Allow Notifications" asks through the settings model, and the link opens the
// desktop's notification settings through the provider. `refresh` asks the model to read the
// status again; the step calls it each time the row is shown. The models must outlive it.
class NotificationPermissionControl : public QWidget {
    Q_OBJECT
public:
    NotificationPermissionControl(const KitEnvironment& kit, SettingsViewModel& settings,
        NotificationProviding& notifications, QWidget* parent = nullptr);

    void refresh();
    // The state shown right now.
    NotificationAuthorization shownStatus() const { return m_shown; }

private:
    class StatusLabel;

    void follow();

    SettingsViewModel& m_settings;
    NotificationProviding& m_notifications;
    NotificationAuthorization m_shown = NotificationAuthorization::notDetermined;
    PrimaryButton* m_allow = nullptr;
    StatusLabel* m_status = nullptr;
    KitTextBlock* m_note = nullptr;
    TextButton* m_settingsLink = nullptr;
};

} // namespace stelvane
