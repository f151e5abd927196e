#pragma once

#include "app/foundation/Async.h"
#include "app/foundation/Date.h"
#include "app/update/InstallFailure.h"
#include "app/update/RelaunchMode.h"
#include "app/update/UpdateEndpoint.h"
#include "app/update/UpdateInstaller.h"
#include "app/update/UpdateManifest.h"
#include "app/update/UpdateNetwork.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace stelvane {

class Defaults;
class Scheduler;

// When the app looks for an update, what it makes of the manifest it finds, and when and how
// an update is downloaded and installed in place. A scheduled check runs at most once a day,
// only while automatic checking is on and no session runs, and keeps the ordinary outcomes to
// itself; a check the user asks for runs at any time and words every outcome. An update
// installs by itself only when the user allows it, no session runs, the app is not in use,
// that version never failed to install by itself and the bundle can be replaced where it
// lies; otherwise the banner offers it, and whatever cannot be installed in place sends the
// user to the download page.
//
// Everything that touches the world is a function object given at construction; the checker
// holds only the policy. Its flows run on the main thread over the scheduler, and the phase is
// tested and set before any of them waits, so a check, an automatic installation and the
// user's installation never overlap. Main thread only.
class UpdateChecker final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<stelvane::UpdateManifest> available READ available NOTIFY availableChanged)
    Q_PROPERTY(stelvane::UpdateChecker::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(std::optional<QString> message READ message NOTIFY messageChanged)
    Q_PROPERTY(std::optional<stelvane::Date> lastChecked READ lastChecked NOTIFY lastCheckedChanged)
    Q_PROPERTY(std::optional<QString> installedVersion READ installedVersion NOTIFY installedVersionChanged)

public:
    // In the order of a run: nothing, a manifest fetch and its judgement, the download and its
    // check, the replacement of the bundle.
    enum class Phase { idle, checking, downloading, installing };
    Q_ENUM(Phase)

    // Where the time of the last successful fetch is kept; only a stored date counts.
    static inline const QString lastCheckedKey = QStringLiteral("stelvane.update.lastChecked");
    // The version whose automatic installation failed; it is never installed by itself again.
    static inline const QString failedAutoInstallVersionKey
        = QStringLiteral("stelvane.update.failedAutoInstallVersion");

    static constexpr std::chrono::seconds tickInterval{3600};
    static constexpr std::chrono::seconds tickSlack{600};
    static constexpr std::chrono::seconds firstTickDelay{20};
    // A check is due this long after the last successful one.
    static constexpr double checkDueAfterSeconds = 86'400.0;

    // Answers once, later, on the context's thread, never once the context is gone.
    using FetchManifest = std::function<void(QObject* context, std::function<void(UpdateNetwork::ManifestBytes)>)>;

    // The effects on the outside world. An absent question answers false; an absent action
    // does nothing.
    struct Effects {
        // Automatic checking is on.
        std::function<bool()> isEnabled{};
        // Automatic installation is on.
        std::function<bool()> autoInstalls{};
        // A monitoring session runs, paused or not.
        std::function<bool()> sessionActive{};
        // The user is using the app now (it is the active application).
        std::function<bool()> isAppInUse{};
        // Tells the user outside the app that a version failed to install by itself.
        std::function<void(const QString& version)> notifyInstallFailed{};
        FetchManifest fetchManifest{};
        UpdateInstaller installer{};
        // Quits and starts the program at the path taken at start-up; in the background after
        // an installation that ran by itself.
        std::function<void(RelaunchMode)> relaunch{};
        std::function<void(const QUrl&)> open{};
        // Removes the download folders an earlier run left behind, created before the cutoff.
        std::function<void(Date cutoff)> cleanUpStaleDownloads{};
    };

    struct Configuration {
        // The running bundle's short version; "0" without one.
        QString currentVersion{};
        // The running system's release ("12"); one that does not parse blocks no minimum.
        QString systemVersion{};
        // The update server: its trust rule, its pages, and the host the messages name. Without
        // a host the checker never checks, neither by itself nor when asked.
        UpdateEndpoint endpoint{};
        // The key a release must be signed with (BundleSignature). Without a key of 32 bytes no
        // release could pass the installer's signature check, so none is downloaded: every
        // update is offered through the download page.
        QByteArray publicKey{};
        // The per-user folder that downloads go into, named when another user owns it.
        QString updateFolder{};
    };

    // The manifest fetch through a session of these settings, made at the first fetch on the
    // calling thread and kept by the function.
    static FetchManifest fetchOver(UpdateSessionOptions manifestSession);

    // Reads the last check from the defaults and starts nothing.
    UpdateChecker(Defaults& defaults, Scheduler& scheduler, Configuration configuration, Effects effects,
        QObject* parent = nullptr);
    ~UpdateChecker() override;

    // The schedule: once only, and only when scheduledChecks and the build has an update host:
    // the stale downloads cleaned up with the launch time as the cutoff, a first due check 20 s
    // later, then one tick an hour. Without scheduledChecks (the test and preview hosts) nothing
    // runs by itself, while the user's checks still work.
    void start(bool scheduledChecks);
    bool didStart() const { return m_started; }

    // One check; returns at once, and does nothing while a check or an installation runs, or
    // in a build without an update host. The phase is back at idle when it has ended.
    void check(bool userInitiated);
    // The banner's "Download & Install": installs the available update in place, or opens the
    // download page when it cannot be installed in place.
    void downloadAndInstall();

    std::optional<UpdateManifest> available() const { return m_available; }
    Phase phase() const { return m_phase; }
    // The last outcome worth telling the user.
    std::optional<QString> message() const { return m_message; }
    // The time of the last successful manifest fetch.
    std::optional<Date> lastChecked() const { return m_lastChecked; }
    // The version installed in place during this run, waiting for a restart.
    std::optional<QString> installedVersion() const { return m_installedVersion; }
    // What the running phase is doing, for the banner; nothing while idle.
    std::optional<QString> statusText() const;

    // True when the manifest carries a well-formed digest and this build holds a key to check
    // the release's signature with: only then is it downloaded and installed in place.
    bool isInstallable(const UpdateManifest& manifest) const;

    // False in a build without an update host: nothing is ever fetched, so there is nothing to
    // offer either.
    bool checksForUpdates() const { return m_configuration.endpoint.hasHost(); }

    const QString& currentVersion() const { return m_configuration.currentVersion; }
    const UpdateEndpoint& endpoint() const { return m_configuration.endpoint; }
    // The banner calls these directly; its "Restart Now" relaunches in front.
    bool sessionActive() const;
    void relaunch(RelaunchMode mode = RelaunchMode::inFront) const;
    void open(const QUrl& url) const;

Q_SIGNALS:
    void availableChanged();
    void phaseChanged();
    void messageChanged();
    void lastCheckedChanged();
    void installedVersionChanged();

private:
    void scheduleTick();
    Async<> firstTick();
    Async<> scheduledRun();
    Async<> checkIfDue();
    Async<> autoInstallIfReady();
    bool isDue() const;

    // Takes the phase for a check: false, and nothing changes, unless it was idle.
    bool beginCheck(bool userInitiated);
    Async<> runCheck(bool userInitiated);
    void apply(const UpdateManifest& manifest, bool userInitiated);

    void beginInstall();
    Async<> runInstall(UpdateManifest manifest, bool automatic);
    void handleDownloadFailure(InstallFailure failure, const UpdateManifest& manifest, bool automatic);
    void handleInstallFailure(InstallFailure failure, const UpdateManifest& manifest, bool automatic);
    void markAutoInstallFailed(const UpdateManifest& manifest);
    void openDownloadPage() const;

    ReplyAwaiter<UpdateNetwork::ManifestBytes> fetchManifest();
    ReplyAwaiter<UpdateDownload::Result> download(const UpdateManifest& manifest);
    ReplyAwaiter<UpdateInstall::Result> install(const QString& file, const UpdateManifest& manifest);
    void discard(const QString& file) const;

    static bool ask(const std::function<bool()>& question) { return question && question(); }

    void setAvailable(const std::optional<UpdateManifest>& manifest);
    void setPhase(Phase phase);
    void setMessage(const std::optional<QString>& message);
    void setLastChecked(const std::optional<Date>& date);
    void setInstalledVersion(const std::optional<QString>& version);

    Defaults& m_defaults;
    Scheduler& m_scheduler;
    const Configuration m_configuration;
    const Effects m_effects;
    std::optional<UpdateManifest> m_available;
    Phase m_phase = Phase::idle;
    std::optional<QString> m_message;
    std::optional<Date> m_lastChecked;
    std::optional<QString> m_installedVersion;
    bool m_started = false;
    TaskHandle m_tick;
    // Last, so the flows go first when the checker does.
    FlowScope m_flows;
};

} // namespace stelvane
