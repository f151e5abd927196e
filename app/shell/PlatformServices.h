#pragma once

#include "app/services/AudioFeedback.h"
#include "app/services/HeadphoneMotionService.h"
#include "app/services/NotificationCenter.h"
#include "app/storage/SecureStoring.h"
#include "app/update/UpdateChecker.h"
#include "shared/SharedSnapshotStore.h"

#include <QUrl>

#include <functional>
#include <memory>

class QObject;

namespace stelvane {

class AppleCredentialChecking;
class CloudAccountStatusProviding;
class CloudSyncEvents;
class ColorSchemeSource;
class ReduceMotion;
class CredentialRevocationEvents;
class LoginItemRegistry;
class ProcessActivityProviding;
class SystemStateEvents;
class SystemVolumeControlling;

// The machine's facilities behind the program's own seams, as `AppContainer` builds its services
// over them. The container asks while it builds, in its own order; what is returned by
// reference or pointer stays owned here, and this object outlives the container. The Linux
// implementation is `LinuxPlatformServices`; tests pass fakes.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // The desktop's colour-scheme preference; null when there is none to follow.
    virtual ColorSchemeSource* desktopColorScheme() = 0;
    // Keeps `target` in step with the desktop's reduce-motion preference while `target` lives.
    virtual void followReduceMotion(ReduceMotion& target) = 0;
    // The head-motion source, handed over to the motion manager.
    virtual std::unique_ptr<HeadphoneMotionService> makeHeadMotionSource() = 0;
    // The output volume of the sound server, for the volume dip.
    virtual SystemVolumeControlling& outputVolume() = 0;
    // Makes an output for the cue player.
    virtual AudioFeedback::OutputFactory toneOutputFactory() = 0;
    // Runs `action` whenever the sound server becomes reachable (at start and after losing it),
    // until `context` is gone, so records of a lowered volume are replayed once devices can be
    // seen.
    virtual void whenSoundServerConnects(QObject* context, std::function<void()> action) = 0;
    // The notification server; null when there is no way to reach one.
    virtual std::unique_ptr<NotificationCenter> makeNotificationCenter() = 0;
    virtual LoginItemRegistry& loginItems() = 0;
    virtual SystemStateEvents& systemState() = 0;
    virtual ProcessActivityProviding& processActivity() = 0;
    // Where the widget snapshot is kept, and how the widget is told to reload.
    virtual SharedSnapshotStore widgetSnapshotStore() = 0;
    virtual std::function<void()> reloadWidgetTimelines() = 0;
    // The secret store of `service`, and the account's sign-in provider.
    virtual std::unique_ptr<SecureStoring> makeSecureStore(const QString& service) = 0;
    virtual AppleCredentialChecking& credentialChecker() = 0;
    virtual CredentialRevocationEvents& credentialRevocations() = 0;
    // The cloud mirror's account and reports.
    virtual CloudAccountStatusProviding& cloudAccountStatus() = 0;
    virtual CloudSyncEvents& cloudSyncEvents() = 0;
    // Hands an address to the desktop; false when it refused.
    virtual bool openExternalUrl(const QUrl& url) = 0;
    // The update manifest fetch from the update server at `endpoint`.
    virtual UpdateChecker::FetchManifest updateManifestFetch(const UpdateEndpoint& endpoint) = 0;
};

} // namespace stelvane
