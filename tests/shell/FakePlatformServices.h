/*
 * Supplies the app's platform services from fakes that tests steer through public fields. Services
 * returned by reference are members of FakePlatformServices, while those the app must own are made
 * on request, some leaving a raw pointer behind so that a test can reach them. Several fields are
 * read at the moment a service is made, so they have to be set before the container is built. Work
 * that would arrive later, such as an update manifest or the sound server connecting, waits for
 * the virtual scheduler or for an explicit call from the test.
 */
#pragma once

#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/services/LoginItemRegistry.h"
#include "app/services/ToneOutput.h"
#include "app/services/UnavailableProcessActivity.h"
#include "app/shell/PlatformServices.h"
#include "app/storage/CloudSyncEvents.h"
#include "app/storage/CredentialRevocationEvents.h"
#include "app/storage/UnavailableAppleCredentialChecker.h"
#include "app/storage/UnavailableCloudAccountStatus.h"
#include "shared/ReduceMotion.h"
#include "tests/engine/LifecycleFakes.h"
#include "tests/services/FakeHeadphoneMotionService.h"
#include "tests/services/FakeNotificationCenter.h"
#include "tests/services/FakeVolumeClient.h"
#include "tests/storage/UnreachableCredentialChecker.h"
#include "tests/support/FakeDesktopScheme.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

namespace stelvane::test {

// A keychain that takes every request and never answers, like a keyring waiting on an unlock
// prompt nobody answers. Each request is listed in `calls` ("read account.profile").
class SilentKeychain final : public SecureStoring {
public:
    // Holds a reference to the caller's list, which must outlive the keychain.
    explicit SilentKeychain(QStringList& calls)
        : m_calls(calls)
    {
    }
    // The reply is dropped without being called, so a caller has to cope with waiting forever.
    void read(const QString& key, QObject*, ReadReply) override { m_calls.append(QStringLiteral("read ") + key); }
    void write(const QByteArray&, const QString& key, QObject*, WriteReply) override
    {
        m_calls.append(QStringLiteral("write ") + key);
    }
    void remove(const QString& key, QObject*, RemoveReply) override { m_calls.append(QStringLiteral("remove ") + key); }

private:
    QStringList& m_calls;
};

// A keychain that holds one value under every key and answers reads on the next turn.
class OneValueKeychain final : public SecureStoring {
public:
    explicit OneValueKeychain(QByteArray value)
        : m_value(std::move(value))
    {
    }
    // The queued call keeps the reply from running inside read(). It carries copies of the reply
    // and the value, so it doesn't need the keychain any more. With a context given, Qt drops the
    // call if that object is destroyed first; without one the application object takes its place.
    void read(const QString&, QObject* context, ReadReply reply) override
    {
        QMetaObject::invokeMethod(
            context ? context : QCoreApplication::instance(), [reply, value = m_value] { reply(value); },
            Qt::QueuedConnection);
    }
    // Writes and removals are ignored and get no reply, so later reads still return the original
    // value.
    void write(const QByteArray&, const QString&, QObject*, WriteReply) override { }
    void remove(const QString&, QObject*, RemoveReply) override { }

private:
    QByteArray m_value;
};

// Registering and unregistering report success but leave currentStatus alone. A test that wants
// the status to change has to set it.
class FakeLoginItems final : public LoginItemRegistry {
public:
    int status() const override
    {
        // Counting happens in a const method, which is why statusReads is mutable.
        ++statusReads;
        return currentStatus;
    }
    std::expected<void, LoginItemError> registerItem() override { return {}; }
    std::expected<void, LoginItemError> unregisterItem() override { return {}; }
    std::expected<void, LoginItemError> renewItem() override
    {
        ++renewals;
        return {};
    }
    void openSystemSettings() override { }

    int currentStatus = 1;
    mutable int statusReads = 0;
    int renewals = 0;
};

// An audio output that takes every cue and plays nothing.
class SilentToneOutput final : public ToneOutput {
public:
    double sampleRate() const override { return 44'100.0; }
    bool isRunning() const override { return m_running; }
    // The assignment is also the result, so starting succeeds each time and isRunning() follows.
    bool start() override { return m_running = true; }
    void stop() override { m_running = false; }
    void setVolume(float) override { }
    void schedule(std::shared_ptr<const ToneBuffer>) override { }
    void play() override { }
    void stopPlayback() override { }

private:
    bool m_running = false;
};

// Every facility of the machine as a fake; the scheduler runs in virtual time.
class FakePlatformServices final : public PlatformServices {
public:
    enum class Notifications { noCentre, noServer, server };

    // volume is declared before m_scheduler and so initialised first. It takes the parameter,
    // because the member isn't bound yet at that point.
    explicit FakePlatformServices(VirtualScheduler& scheduler)
        : volume(scheduler)
        , m_scheduler(scheduler)
    {
    }

    ColorSchemeSource* desktopColorScheme() override { return &desktop; }
    void followReduceMotion(ReduceMotion& target) override { reduceMotion = &target; }
    std::unique_ptr<HeadphoneMotionService> makeHeadMotionSource() override
    {
        // Ownership goes to the caller and headMotion keeps a plain pointer, valid only while the
        // caller holds the source. Another call would redirect it to the newer source.
        auto source = std::make_unique<FakeHeadphoneMotionService>();
        headMotion = source.get();
        return source;
    }
    SystemVolumeControlling& outputVolume() override { return volume; }
    AudioFeedback::OutputFactory toneOutputFactory() override
    {
        // tones is read each time an output is asked for, not when the factory is fetched, so a
        // test can switch it midway. The count goes up even when the result is null.
        return [this] {
            ++outputsMade;
            return tones ? std::unique_ptr<ToneOutput>(std::make_unique<SilentToneOutput>()) : nullptr;
        };
    }
    void whenSoundServerConnects(QObject* context, std::function<void()> action) override
    {
        // Only kept here; nothing runs until soundServerConnects() is called.
        m_connectActions.append({context, std::move(action)});
    }
    std::unique_ptr<NotificationCenter> makeNotificationCenter() override
    {
        // noCentre means there is no notification centre at all, and notificationCentre is left
        // unchanged. With noServer a centre does exist, but its status is unavailable.
        if (notifications == Notifications::noCentre) {
            return nullptr;
        }
        auto centre = std::make_unique<FakeNotificationCenter>();
        centre->status
            = notifications == Notifications::server ? serverAuthorization : NotificationAuthorization::unavailable;
        // Borrowed from the object about to be returned, so it is valid only as long as the caller
        // keeps the centre.
        notificationCentre = centre.get();
        return centre;
    }
    LoginItemRegistry& loginItems() override { return loginRegistry; }
    SystemStateEvents& systemState() override { return machine; }
    ProcessActivityProviding& processActivity() override { return activity; }
    SharedSnapshotStore widgetSnapshotStore() override { return SharedSnapshotStore(appGroup); }
    std::function<void()> reloadWidgetTimelines() override
    {
        // The counter rises before the hook runs, so the hook sees the reload it is called for.
        // The hook is looked up on each reload and may be set late.
        return [this] {
            ++widgetReloads;
            if (onWidgetReload) {
                onWidgetReload();
            }
        };
    }
    std::unique_ptr<SecureStoring> makeSecureStore(const QString& service) override
    {
        // The service name is noted whichever keychain follows. The choice depends on
        // keychainValue at this moment, so setting it later doesn't change a store already made.
        secureStoreServices.append(service);
        if (keychainValue) {
            return std::make_unique<OneValueKeychain>(*keychainValue);
        }
        // All silent keychains write to the same list, and its entries name the key but not the
        // service.
        return std::make_unique<SilentKeychain>(keychainCalls);
    }
    AppleCredentialChecking& credentialChecker() override
    {
        // The two checkers have different types, so one is cast to the shared base to give the
        // conditional a single result type.
        return signInAvailable ? static_cast<AppleCredentialChecking&>(unreachableProvider) : checker;
    }
    CredentialRevocationEvents& credentialRevocations() override { return revocations; }
    CloudAccountStatusProviding& cloudAccountStatus() override { return cloudAccount; }
    CloudSyncEvents& cloudSyncEvents() override { return cloudEvents; }
    bool openExternalUrl(const QUrl& url) override
    {
        openedUrls.append(url);
        return true;
    }
    // Counted and answered later with manifestAnswer; never the network.
    UpdateChecker::FetchManifest updateManifestFetch(const UpdateEndpoint& /*endpoint*/) override
    {
        // A fetch is counted when this function is called, not when it is handed out. The answer
        // is copied at that point, so changing manifestAnswer afterwards affects later fetches
        // only. Even with a zero delay the reply waits for the scheduler to run.
        return [this](QObject* context, std::function<void(UpdateNetwork::ManifestBytes)> done) {
            ++manifestFetches;
            m_scheduler.schedule(std::chrono::nanoseconds::zero(), context,
                [done = std::move(done), answer = manifestAnswer] { done(answer); });
        };
    }

    // The sound server became reachable.
    void soundServerConnects()
    {
        // A context that has been destroyed reads as null through its QPointer, and its action is
        // skipped. The actions stay in the list, so another call runs them again, as on a
        // reconnect.
        for (const auto& [context, action] : m_connectActions) {
            if (context) {
                action();
            }
        }
    }

    Notifications notifications = Notifications::noServer;
    // What a server answers when asked for the authorization.
    NotificationAuthorization serverAuthorization = NotificationAuthorization::authorized;
    FakeNotificationCenter* notificationCentre = nullptr;
    FakeHeadphoneMotionService* headMotion = nullptr;
    // Cue outputs are silent ones when set, none otherwise; each one asked for is counted.
    bool tones = false;
    int outputsMade = 0;
    FakeDesktop desktop;
    ReduceMotion* reduceMotion = nullptr;
    FakeVolumeClient volume;
    FakeLoginItems loginRegistry;
    FakeSystemState machine;
    UnavailableProcessActivity activity;
    // Shared, because each snapshot store made from it has to see the same data, whether it
    // belongs to the app or to a test reading as the widget.
    std::shared_ptr<MemoryDefaults> appGroup = std::make_shared<MemoryDefaults>();
    int widgetReloads = 0;
    std::function<void()> onWidgetReload;
    QStringList secureStoreServices;
    // What the never-answering keychain was asked.
    QStringList keychainCalls;
    // The keychain holds this and answers, instead of never answering.
    std::optional<QByteArray> keychainValue;
    // A system with a sign-in provider (out of reach), instead of none as on Linux.
    bool signInAvailable = false;
    UnavailableAppleCredentialChecker checker;
    UnreachableCredentialChecker unreachableProvider;
    CredentialRevocationEvents revocations;
    UnavailableCloudAccountStatus cloudAccount;
    CloudSyncEvents cloudEvents;
    QList<QUrl> openedUrls;
    int manifestFetches = 0;
    // Unless a test replaces it, a fetch ends in a host-not-found error.
    UpdateNetwork::ManifestBytes manifestAnswer
        = std::unexpected(TransportError{QNetworkReply::HostNotFoundError, QStringLiteral("no network in tests")});

private:
    VirtualScheduler& m_scheduler;
    // QPointer notices when a context is deleted, which a plain pointer would not.
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_connectActions;
};

} // namespace stelvane::test
