#pragma once

#include "app/shell/PlatformServices.h"
#include "platform/motion/MotionFeedOptions.h"

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace stelvane {

class PlatformApp;

// The Linux machine behind the program's interfaces: the one place that names the concrete
// platform classes. The session bus carries the tray host, the colour-scheme portal,
// notifications, the screen saver, the widget reload signal and the keyring; the system bus
// carries logind. The sound server is one connection shared by the volume, device and cue
// adapters. Build it before the container and destroy it after.
class LinuxPlatformServices final : public PlatformServices {
public:
    struct Setup {
        QDBusConnection sessionBus;
        QDBusConnection systemBus;
        // The user's configuration folder (the autostart entry and the widget snapshot live
        // below it).
        QString configFolder;
        // The program's path, taken once at start-up.
        QString executablePath;
        // XDG_CURRENT_DESKTOP, split at colons.
        QStringList currentDesktops;
        MotionFeedChoice motionFeed;
        // The environment the program was started with, before the demo pointed its folders
        // into its own profile: every program started for the user (the browser, a file
        // manager, a settings program, the relaunched copy) gets this one.
        QProcessEnvironment launchEnvironment = QProcessEnvironment(QProcessEnvironment::InheritFromParent);
    };

    explicit LinuxPlatformServices(Setup setup);
    ~LinuxPlatformServices() override;

    LinuxPlatformServices(const LinuxPlatformServices&) = delete;
    LinuxPlatformServices& operator=(const LinuxPlatformServices&) = delete;

    PlatformApp& app();

    ColorSchemeSource* desktopColorScheme() override;
    void followReduceMotion(ReduceMotion& target) override;
    std::unique_ptr<HeadphoneMotionService> makeHeadMotionSource() override;
    SystemVolumeControlling& outputVolume() override;
    AudioFeedback::OutputFactory toneOutputFactory() override;
    void whenSoundServerConnects(QObject* context, std::function<void()> action) override;
    std::unique_ptr<NotificationCenter> makeNotificationCenter() override;
    LoginItemRegistry& loginItems() override;
    SystemStateEvents& systemState() override;
    ProcessActivityProviding& processActivity() override;
    SharedSnapshotStore widgetSnapshotStore() override;
    std::function<void()> reloadWidgetTimelines() override;
    std::unique_ptr<SecureStoring> makeSecureStore(const QString& service) override;
    AppleCredentialChecking& credentialChecker() override;
    CredentialRevocationEvents& credentialRevocations() override;
    CloudAccountStatusProviding& cloudAccountStatus() override;
    CloudSyncEvents& cloudSyncEvents() override;
    bool openExternalUrl(const QUrl& url) override;
    // Through the hardened session, over the system's authorities.
    UpdateChecker::FetchManifest updateManifestFetch(const UpdateEndpoint& endpoint) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace stelvane
