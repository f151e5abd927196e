#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/settings/SettingsForm.h"
#include "app/update/BundleInfo.h"

#include <QPointer>

#include <optional>

class QCheckBox;
class QPushButton;

namespace stelvane {

class KitEnvironment;
class UpdateBanner;
class UpdateChecker;

// The last settings tab: the app's symbol, name, version and description; the update check the
// user starts, with the outcome of the last one, or the update banner while an update waits;
// and the switches for checking and installing by itself, with what the daily check sends. It
// keeps no state: it shows the checker, the settings and the bundle's information as they are,
// and writes only the two switches, through the settings model. In a build without an update
// host a line saying so stands in for the check, and the switches, which could change nothing,
// are left out.
class AboutSettingsPane final : public SettingsForm {
    Q_OBJECT
public:
    // The widest the description, the update section and the switches grow.
    static constexpr int contentWidth = 380;

    // `info` is the running bundle's information dictionary, none outside a bundle.
    AboutSettingsPane(SettingsViewModel& model, UpdateChecker& updates, const KitEnvironment& kit,
        std::optional<BundleInfo> info, QWidget* parent = nullptr);

    // "Version 1.2 (34)", with an em dash for a value the dictionary lacks or holds as no text.
    static QString versionText(const std::optional<BundleInfo>& info);
    // The last check's outcome; else when the last check was made, on `calendar`; else nothing.
    static std::optional<QString> updateStatusText(
        const std::optional<QString>& message, const std::optional<Date>& lastChecked, const Calendar& calendar);
    // What the daily check sends, naming the update server by its host.
    static QString explanation(const QString& host);
    // The update section of a build that never checks for updates.
    static QString noUpdatesText();

    // A check the user asked for; it runs on in the checker when the pane goes.
    void checkForUpdates();

private:
    void refresh() override;

    QPointer<UpdateChecker> m_updates;
    const bool m_checksForUpdates = false;
    UpdateBanner* m_banner = nullptr;
    QPushButton* m_check = nullptr;
    FormNote* m_status = nullptr;
    QCheckBox* m_autoCheck = nullptr;
    QCheckBox* m_autoInstall = nullptr;
};

} // namespace stelvane
