/*
 * Builds the Linux adapters as one bundle and hands them out behind the interfaces the rest of the
 * program uses. The long-lived ones are members of Parts, returned by reference or pointer, so
 * callers only borrow them and must let go before this object is destroyed. The make methods give
 * the caller a new object on each call, set up from the same stored Setup and, where needed, the
 * shared members. The functions returned for tones and widget reloads refer to members of Parts
 * and are bound by the same lifetime.
 */
#include "app/shell/LinuxPlatformServices.h"

#include "app/foundation/Logging.h"
#include "app/services/HALVolumeClient.h"
#include "app/services/UnavailableProcessActivity.h"
#include "app/shell/QtPlatformApp.h"
#include "app/storage/CloudSyncEvents.h"
#include "app/storage/CredentialRevocationEvents.h"
#include "app/storage/UnavailableAppleCredentialChecker.h"
#include "app/storage/UnavailableCloudAccountStatus.h"
#include "platform/appearance/PortalColorSchemeSource.h"
#include "platform/appearance/PortalReduceMotion.h"
#include "platform/autostart/XdgAutostartEntry.h"
#include "platform/keychain/KeychainStore.h"
#include "platform/notifications/FreedesktopNotificationCenter.h"
#include "platform/programs/ProgramStarter.h"
#include "platform/pulse/PulseConnection.h"
#include "platform/pulse/PulseToneOutput.h"
#include "platform/pulse/PulseVolumeBackend.h"
#include "platform/session_events/DBusSystemStateEvents.h"
#include "platform/widget_center/DBusWidgetCenter.h"
#include "shared/ReduceMotion.h"

namespace stelvane {

// Declared so that they go in the right order: the volume client before the backend it calls
// from its worker, every sound-server adapter before the connection.
struct LinuxPlatformServices::Parts {
    // The first initialiser moves `given` away, so the others read this->setup instead. That works
    // because members are initialised in declaration order and setup is declared first; programs
    // must likewise stay ahead of autostart, which receives it.
    explicit Parts(Setup given)
        : setup(std::move(given))
        , programs(this->setup.launchEnvironment)
        , app(this->setup.sessionBus, this->setup.launchEnvironment)
        , desktopScheme(this->setup.sessionBus)
        , autostart(this->setup.configFolder, this->setup.executablePath, programs)
        , systemState(this->setup.systemBus, this->setup.sessionBus)
        , widgetCenter(this->setup.sessionBus)
    {
    }

    Setup setup;
    ProgramStarter programs;
    QtPlatformApp app;
    PortalColorSchemeSource desktopScheme;
    PulseConnection pulse;
    PulseVolumeBackend volumeBackend{pulse};
    HALVolumeClient volumeClient{volumeBackend};
    XdgAutostartEntry autostart;
    DBusSystemStateEvents systemState;
    UnavailableProcessActivity activity;
    DBusWidgetCenter widgetCenter;
    UnavailableAppleCredentialChecker credentialChecker;
    CredentialRevocationEvents credentialRevocations;
    UnavailableCloudAccountStatus cloudAccount;
    CloudSyncEvents cloudEvents;
};

LinuxPlatformServices::LinuxPlatformServices(Setup setup)
    : m_parts(std::make_unique<Parts>(std::move(setup)))
{
}

// Defined here because unique_ptr needs the complete Parts to delete it, and the header only
// declares the type.
LinuxPlatformServices::~LinuxPlatformServices() = default;

PlatformApp& LinuxPlatformServices::app()
{
    return m_parts->app;
}

ColorSchemeSource* LinuxPlatformServices::desktopColorScheme()
{
    return &m_parts->desktopScheme;
}

// No member remembers the reader, so a second call for the same switch adds a second reader.
void LinuxPlatformServices::followReduceMotion(ReduceMotion& target)
{
    // The reader is the switch's child, so it stops with it.
    new PortalReduceMotion(m_parts->setup.sessionBus, target, &target);
}

std::unique_ptr<HeadphoneMotionService> LinuxPlatformServices::makeHeadMotionSource()
{
    return makeMotionFeed(m_parts->setup.motionFeed);
}

SystemVolumeControlling& LinuxPlatformServices::outputVolume()
{
    return m_parts->volumeClient;
}

AudioFeedback::OutputFactory LinuxPlatformServices::toneOutputFactory()
{
    // The function holds a reference to the one connection, not to this object. Each call makes a
    // new output over that connection, and calling it after the services are gone would use a dead
    // reference.
    return [&pulse = m_parts->pulse] { return std::make_unique<PulseToneOutput>(pulse); };
}

void LinuxPlatformServices::whenSoundServerConnects(QObject* context, std::function<void()> action)
{
    // The action runs at each later connected signal, not for a connection already made when this
    // is called. Destroying `context` ends the subscription.
    QObject::connect(&m_parts->pulse, &PulseConnection::connected, context, std::move(action));
}

std::unique_ptr<NotificationCenter> LinuxPlatformServices::makeNotificationCenter()
{
    // The bus is checked only at this moment. Callers have to cope with null, which means the
    // program runs without notifications.
    if (!m_parts->setup.sessionBus.isConnected()) {
        qCWarning(lcNotifications) << "No session bus: notifications are unavailable";
        return nullptr;
    }
    return std::make_unique<FreedesktopNotificationCenter>(
        m_parts->setup.sessionBus, m_parts->setup.currentDesktops, m_parts->programs);
}

LoginItemRegistry& LinuxPlatformServices::loginItems()
{
    return m_parts->autostart;
}

SystemStateEvents& LinuxPlatformServices::systemState()
{
    return m_parts->systemState;
}

ProcessActivityProviding& LinuxPlatformServices::processActivity()
{
    return m_parts->activity;
}

SharedSnapshotStore LinuxPlatformServices::widgetSnapshotStore()
{
    return SharedSnapshotStore::openAppGroup(m_parts->setup.configFolder);
}

std::function<void()> LinuxPlatformServices::reloadWidgetTimelines()
{
    // Like the tone factory, this refers to a member of Parts and must not be called once the
    // services are destroyed.
    return [&center = m_parts->widgetCenter] { center.reloadAllTimelines(); };
}

std::unique_ptr<SecureStoring> LinuxPlatformServices::makeSecureStore(const QString& service)
{
    return std::make_unique<KeychainStore>(service);
}

AppleCredentialChecking& LinuxPlatformServices::credentialChecker()
{
    return m_parts->credentialChecker;
}

CredentialRevocationEvents& LinuxPlatformServices::credentialRevocations()
{
    return m_parts->credentialRevocations;
}

CloudAccountStatusProviding& LinuxPlatformServices::cloudAccountStatus()
{
    return m_parts->cloudAccount;
}

CloudSyncEvents& LinuxPlatformServices::cloudSyncEvents()
{
    return m_parts->cloudEvents;
}

bool LinuxPlatformServices::openExternalUrl(const QUrl& url)
{
    return m_parts->programs.open(url);
}

UpdateChecker::FetchManifest LinuxPlatformServices::updateManifestFetch(const UpdateEndpoint& endpoint)
{
    // The session options are put together now, when the function is asked for, and handed to
    // fetchOver.
    return UpdateChecker::fetchOver(UpdateNetwork::manifestSessionOptions(UpdateNetwork::systemTls(), endpoint));
}

} // namespace stelvane
