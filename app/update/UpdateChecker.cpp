/*
 * Carries out the update policy as coroutine flows that share one phase, one offered manifest and
 * one message. Ticks and the user's calls enter through beginCheck or beginInstall, which take the
 * phase, and runCheck or runInstall then does the waiting and gives the phase back at its end. A
 * check passes its manifest to apply, which sets or withdraws the offer; an installation works on
 * a copy of that offer and ends in a relaunch, a message or the download page. Effects are reached
 * through small wrappers that cope with an absent function, and state changes go through setters
 * that emit the matching signal.
 */
#include "app/update/UpdateChecker.h"

#include "app/foundation/Defaults.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"
#include "app/foundation/RawEnum.h"
#include "app/foundation/Scheduler.h"
#include "app/update/BundleSignature.h"

#include <QPointer>

#include <cmath>
#include <memory>
#include <utility>

namespace stelvane {

namespace {

// The texts the user reads, with the update server named by its host.
QString unreachableText(const QString& host)
{
    return QStringLiteral("Couldn\u2019t reach %1 to check for updates. Try again later.").arg(host);
}

QString unreadableText(const QString& host)
{
    return QStringLiteral("The update information on %1 doesn\u2019t look right. Try again later.").arg(host);
}

QString upToDateText(const QString& version)
{
    return QStringLiteral("Stelvane %1 is up to date.").arg(version);
}

QString needsNewerSystemText()
{
    return QStringLiteral("A newer Stelvane is out, but it needs a newer version of your system.");
}

QString installedText(const QString& version)
{
    return QStringLiteral("Stelvane %1 is installed. Restart Stelvane to finish updating.").arg(version);
}

QString couldNotInstallByItselfText(const QString& version)
{
    return QStringLiteral("Stelvane %1 couldn\u2019t install by itself. Choose Download & Install.").arg(version);
}

QString notVerifiedText()
{
    return QStringLiteral("The download couldn\u2019t be verified, so Stelvane removed it. The download page is open "
                          "instead.");
}

QString downloadFailedText()
{
    return QStringLiteral("Couldn\u2019t download the update. The download page is open instead.");
}

QString foreignFolderText(const QString& folder)
{
    // With no folder configured the sentence ends in "another user owns the update folder." rather
    // than in a gap.
    return QStringLiteral("Stelvane can\u2019t download updates: another user owns %1.")
        .arg(folder.isEmpty() ? QStringLiteral("the update folder") : folder);
}

QString couldNotReplaceText()
{
    return QStringLiteral("Stelvane couldn\u2019t replace itself here. The download page is open instead.");
}

// Asynchronous effects that are missing answer with this, later, as a real one would.
template <class T>
void answerLater(Scheduler& scheduler, QObject* context, std::function<void(T)> done, T value)
{
    scheduler.schedule(std::chrono::nanoseconds::zero(), context,
        [done = std::move(done), value = std::move(value)]() mutable { done(std::move(value)); });
}

// Only a date counts: anything else, a number that is not finite included, would make the
// due rule answer never.
std::optional<Date> storedLastCheck(const Defaults& defaults)
{
    const auto stored = defaults.date(UpdateChecker::lastCheckedKey);
    if (!stored || !std::isfinite(stored->secondsSinceReference)) {
        return std::nullopt;
    }
    return stored;
}

} // namespace

UpdateChecker::FetchManifest UpdateChecker::fetchOver(UpdateSessionOptions manifestSession)
{
    // A std::function must be copyable and a unique_ptr is not, so the session sits behind a
    // shared_ptr. Copies of the returned function therefore share one holder, and whichever runs
    // first makes the session for them all.
    auto session = std::make_shared<std::unique_ptr<UpdateSession>>();
    return [session, options = std::move(manifestSession)](
               QObject* context, std::function<void(UpdateNetwork::ManifestBytes)> done) {
        if (!*session) {
            *session = std::make_unique<UpdateSession>(options);
        }
        UpdateNetwork::fetchManifest(**session, context, std::move(done));
    };
}

UpdateChecker::UpdateChecker(
    Defaults& defaults, Scheduler& scheduler, Configuration configuration, Effects effects, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_scheduler(scheduler)
    , m_configuration(std::move(configuration))
    , m_effects(std::move(effects))
    , m_lastChecked(storedLastCheck(defaults))
    , m_flows(scheduler)
{
}

UpdateChecker::~UpdateChecker()
{
    // The destructor's body runs before any member is destroyed, so the tick is cancelled while
    // the flows and the rest of the state still exist.
    m_tick.cancel();
}

void UpdateChecker::start(bool scheduledChecks)
{
    // The flag is set even when one of the returns below is taken. After start(false), didStart()
    // is true and a later start(true) does nothing.
    if (std::exchange(m_started, true)) {
        return;
    }
    if (!checksForUpdates()) {
        qCInfo(lcUpdates) << "This build names no update host; it never checks for updates";
        return;
    }
    if (!scheduledChecks) {
        qCInfo(lcUpdates) << "Scheduled update checks are off in this host";
        return;
    }
    const Date launchTime = m_scheduler.now();
    if (m_effects.cleanUpStaleDownloads) {
        m_effects.cleanUpStaleDownloads(launchTime);
    }
    scheduleTick();
    m_flows.spawn(firstTick());
}

void UpdateChecker::scheduleTick()
{
    // Each tick aims the next; the context keeps a tick from reaching a checker that is gone.
    m_tick = m_scheduler.scheduleWithSlack(tickInterval, tickSlack, this, [this] {
        // The next tick is aimed before this run begins, so a slow download cannot hold up the
        // schedule. If a run is still going an hour later, the new one finds the phase taken and
        // ends without doing anything.
        scheduleTick();
        m_flows.spawn(scheduledRun());
    });
}

Async<> UpdateChecker::firstTick()
{
    co_await sleepFor(m_scheduler, firstTickDelay);
    co_await scheduledRun();
}

Async<> UpdateChecker::scheduledRun()
{
    // A check that finds an update lets it install in the same run; an installation that
    // could not start is tried again at every tick, due check or not.
    co_await checkIfDue();
    // runCheck has put the phase back to idle by now, which the installation needs. If the user's
    // own check was already under way, checkIfDue returned at once, the phase is still checking,
    // and the installation waits for a later tick.
    co_await autoInstallIfReady();
}

bool UpdateChecker::isDue() const
{
    if (!m_lastChecked) {
        return true;
    }
    // A last check in the future (the clock was set back) makes one due at once.
    const double since = m_scheduler.now().secondsSince(*m_lastChecked);
    // A last check 82,800 s ago (23 hours) is not due, and one 86,400 s ago is. The time is
    // stamped when the fetch ends, so with ticks exactly 3,600 s apart and a fetch of 5 s, the
    // 24th tick sees 86,395 s and the 25th does the check. A clock set back by a minute can give
    // -60, which is due too.
    return since >= checkDueAfterSeconds || since < 0.0;
}

Async<> UpdateChecker::checkIfDue()
{
    // These questions bind scheduled checks only; check() asks none of them. An absent isEnabled
    // counts as off, so without it no scheduled check ever runs.
    if (!ask(m_effects.isEnabled) || ask(m_effects.sessionActive) || !isDue()) {
        co_return;
    }
    if (beginCheck(false)) {
        co_await runCheck(false);
    }
}

void UpdateChecker::check(bool userInitiated)
{
    if (beginCheck(userInitiated)) {
        m_flows.spawn(runCheck(userInitiated));
    }
}

// Whoever gets true must go on to runCheck, because nothing else brings the phase back from
// checking. A scheduled check leaves the earlier message standing; a user's check clears it, so
// that an old outcome is not taken for the new one.
bool UpdateChecker::beginCheck(bool userInitiated)
{
    if (m_phase != Phase::idle || !checksForUpdates()) {
        return false;
    }
    setPhase(Phase::checking);
    if (userInitiated) {
        setMessage(std::nullopt);
    }
    return true;
}

Async<> UpdateChecker::runCheck(bool userInitiated)
{
    const QString& host = m_configuration.endpoint.host;
    const UpdateNetwork::ManifestBytes bytes = co_await fetchManifest();
    // A failed fetch leaves the last check time alone, so a scheduled check stays due and is tried
    // again at the next tick.
    if (!bytes) {
        qCCritical(lcUpdates).noquote() << QStringLiteral("Update check failed: %1").arg(describe(bytes.error()));
        if (userInitiated) {
            setMessage(unreachableText(host));
        }
        setPhase(Phase::idle);
        co_return;
    }

    // A fetch that succeeded counts as a check, whatever the bytes hold: an unreadable
    // manifest is not asked for again before the day is over.
    const Date now = m_scheduler.now();
    setLastChecked(now);
    m_defaults.setDate(lastCheckedKey, now);

    const auto manifest = UpdateManifest::decode(*bytes);
    if (!manifest) {
        qCCritical(lcUpdates) << "Update check: manifest unreadable";
        if (userInitiated) {
            setMessage(unreadableText(host));
        }
    } else {
        apply(*manifest, userInitiated);
    }
    // Idle comes after apply, so a listener to phaseChanged already finds the final offer and
    // message.
    setPhase(Phase::idle);
}

void UpdateChecker::apply(const UpdateManifest& manifest, bool userInitiated)
{
    // A version installed in this run waits for the restart until a newer one turns up.
    if (m_installedVersion && !UpdateManifest::isNewer(manifest.version, *m_installedVersion)) {
        // With 2.0 running and 2.1 installed, a manifest for 2.1 or 2.0 stops here, while 2.2 goes
        // on and is judged against 2.1, not 2.0. The message is set for a scheduled check as well,
        // because the restart is still owed.
        setAvailable(std::nullopt);
        setMessage(installedText(*m_installedVersion));
        return;
    }
    const QString& running = m_installedVersion ? *m_installedVersion : m_configuration.currentVersion;
    const UpdateEvaluation evaluation
        = UpdateManifest::evaluate(manifest, running, m_configuration.systemVersion, m_configuration.endpoint);
    // Each outcome but available withdraws an earlier offer. A failed fetch or an unreadable
    // manifest never gets this far, so in those cases the earlier offer stays.
    switch (evaluation.kind()) {
    case UpdateEvaluation::Case::upToDate:
        setAvailable(std::nullopt);
        if (userInitiated) {
            setMessage(upToDateText(m_configuration.currentVersion));
        }
        return;
    case UpdateEvaluation::Case::needsNewerSystem:
        setAvailable(std::nullopt);
        if (userInitiated) {
            setMessage(needsNewerSystemText());
        }
        return;
    case UpdateEvaluation::Case::rejected:
        setAvailable(std::nullopt);
        qCCritical(lcUpdates) << "Update check: manifest rejected";
        if (userInitiated) {
            setMessage(unreadableText(m_configuration.endpoint.host));
        }
        return;
    case UpdateEvaluation::Case::available:
        // The banner shows it; whether it installs in place is judged again where it matters.
        if (!m_available || *m_available != manifest) {
            setMessage(std::nullopt);
        }
        setAvailable(manifest);
        return;
    }
}

bool UpdateChecker::isInstallable(const UpdateManifest& manifest) const
{
    return m_configuration.publicKey.size() == BundleSignature::publicKeySize
        && UpdateManifest::isInstallable(manifest);
}

Async<> UpdateChecker::autoInstallIfReady()
{
    // The test for an offer must come before the parts that dereference it. Only one failed
    // version is remembered: if 2.1 failed, 2.1 is passed over and 2.2 may try. The user's own
    // installation does not look at that key.
    if (!ask(m_effects.isEnabled) || !ask(m_effects.autoInstalls) || m_phase != Phase::idle || !m_available
        || !isInstallable(*m_available) || m_defaults.string(failedAutoInstallVersionKey) == m_available->version
        || ask(m_effects.sessionActive) || ask(m_effects.isAppInUse)) {
        co_return;
    }
    const UpdateManifest manifest = *m_available;
    // A bundle that cannot be replaced counts as a failed version before anything is downloaded.
    // An absent canReplaceRunningApp answers false and ends here too.
    if (!ask(m_effects.installer.canReplaceRunningApp)) {
        markAutoInstallFailed(manifest);
        co_return;
    }
    beginInstall();
    co_await runInstall(manifest, true);
}

void UpdateChecker::downloadAndInstall()
{
    if (!m_available || m_phase != Phase::idle) {
        return;
    }
    // The phase has not been taken yet, so opening the page leaves nothing to put back.
    if (!isInstallable(*m_available)) {
        openDownloadPage();
        return;
    }
    beginInstall();
    m_flows.spawn(runInstall(*m_available, false));
}

void UpdateChecker::beginInstall()
{
    setPhase(Phase::downloading);
    setMessage(std::nullopt);
}

// The manifest is taken by value: the flow outlives its caller, and on success it clears
// m_available and still needs the version afterwards. Every way out must set the phase to idle, or
// no later check or installation could begin.
Async<> UpdateChecker::runInstall(UpdateManifest manifest, bool automatic)
{
    // Asked anew after the download and again after the installation, since a session may begin
    // during either wait.
    const auto inUse = [this] { return ask(m_effects.sessionActive) || ask(m_effects.isAppInUse); };

    const UpdateDownload::Result file = co_await download(manifest);
    if (!file) {
        qCCritical(lcUpdates).noquote() << QStringLiteral("Update download failed: %1").arg(toRaw(file.error()));
        handleDownloadFailure(file.error(), manifest, automatic);
        setPhase(Phase::idle);
        co_return;
    }
    // The user came back meanwhile: the update stays offered and a later tick tries again.
    if (automatic && inUse()) {
        discard(*file);
        setPhase(Phase::idle);
        co_return;
    }

    setPhase(Phase::installing);
    const UpdateInstall::Result installed = co_await install(*file, manifest);
    // The file is dropped before the result is looked at, so success and failure both clear it
    // away.
    discard(*file);
    if (!installed) {
        qCCritical(lcUpdates).noquote() << QStringLiteral("Update install failed: %1").arg(toRaw(installed.error()));
        handleInstallFailure(installed.error(), manifest, automatic);
        setPhase(Phase::idle);
        co_return;
    }

    // The banner prefers an offer to an installed version, so the offer has to go for the restart
    // card to show.
    setAvailable(std::nullopt);
    setInstalledVersion(manifest.version);
    setMessage(installedText(manifest.version));
    // Only an automatic run holds back. An installation the user asked for relaunches even during
    // a session, which the banner's caption has warned about.
    if (automatic && inUse()) {
        // The banner offers the restart.
        qCInfo(lcUpdates).noquote() << QStringLiteral("Installed %1; relaunch held back").arg(manifest.version);
    } else {
        qCInfo(lcUpdates).noquote() << QStringLiteral("Installed %1; relaunching").arg(manifest.version);
        relaunch(automatic ? RelaunchMode::inBackground : RelaunchMode::inFront);
    }
    setPhase(Phase::idle);
}

void UpdateChecker::handleDownloadFailure(InstallFailure failure, const UpdateManifest& manifest, bool automatic)
{
    const bool unverified = failure == InstallFailure::tooLarge || failure == InstallFailure::checksum;
    // Only the user can give the folder back, so even an automatic run says which it is; the
    // version is tried again once it is.
    if (failure == InstallFailure::foreignFolder) {
        setMessage(foreignFolderText(m_configuration.updateFolder));
        if (!automatic) {
            openDownloadPage();
        }
        return;
    }
    if (automatic) {
        // Anything else may pass by itself (the network): the next tick tries again.
        if (unverified) {
            // Without the mark, a file that is too large or has the wrong checksum would be
            // downloaded again at every tick.
            markAutoInstallFailed(manifest);
        }
        return;
    }
    setMessage(unverified ? notVerifiedText() : downloadFailedText());
    openDownloadPage();
}

void UpdateChecker::handleInstallFailure(InstallFailure failure, const UpdateManifest& manifest, bool automatic)
{
    // Unlike a failed download, any failure at this stage rules the version out for automatic
    // runs, and no page opens unasked.
    if (automatic) {
        markAutoInstallFailed(manifest);
        return;
    }
    // These three concern the place the app lies in. Any other failure is worded as a download
    // that couldn't be verified; runInstall has already discarded the file when that text says it
    // was removed.
    const bool inPlace = failure == InstallFailure::notReplaceable || failure == InstallFailure::copy
        || failure == InstallFailure::swap;
    setMessage(inPlace ? couldNotReplaceText() : notVerifiedText());
    openDownloadPage();
}

void UpdateChecker::markAutoInstallFailed(const UpdateManifest& manifest)
{
    // Storing the version is what makes autoInstallIfReady pass it over from now on, also after a
    // restart, so the notification below is not repeated at each tick. The offer itself stays, and
    // the message points to its button.
    m_defaults.setString(failedAutoInstallVersionKey, manifest.version);
    setMessage(couldNotInstallByItselfText(manifest.version));
    if (m_effects.notifyInstallFailed) {
        m_effects.notifyInstallFailed(manifest.version);
    }
}

void UpdateChecker::openDownloadPage() const
{
    // After a failed installation the offer is still set, as only success clears it, so the page
    // is chosen with that manifest at hand. When downloadPage gives nothing, nothing opens.
    if (const auto page = UpdateManifest::downloadPage(m_available, m_configuration.endpoint)) {
        open(*page);
    }
}

std::optional<QString> UpdateChecker::statusText() const
{
    const QString version = m_available ? m_available->version : QString();
    switch (m_phase) {
    case Phase::idle:
        return std::nullopt;
    case Phase::checking:
        return QStringLiteral("Checking for updates\u2026");
    case Phase::downloading:
        return QStringLiteral("Downloading Stelvane %1\u2026").arg(version);
    case Phase::installing:
        return QStringLiteral("Installing Stelvane %1\u2026").arg(version);
    }
    return std::nullopt;
}

bool UpdateChecker::sessionActive() const
{
    return ask(m_effects.sessionActive);
}

void UpdateChecker::relaunch(RelaunchMode mode) const
{
    if (m_effects.relaunch) {
        m_effects.relaunch(mode);
    }
}

void UpdateChecker::open(const QUrl& url) const
{
    if (m_effects.open) {
        m_effects.open(url);
    }
}

ReplyAwaiter<UpdateNetwork::ManifestBytes> UpdateChecker::fetchManifest()
{
    // Makes the callback something a flow can co_await, with the checker as the context that ends
    // the reply's life. The error for an absent effect matters: with no answer, runCheck would
    // wait for good and the phase would stay at checking.
    return ReplyAwaiter<UpdateNetwork::ManifestBytes>([this](std::function<void(UpdateNetwork::ManifestBytes)> done) {
        if (m_effects.fetchManifest) {
            m_effects.fetchManifest(this, std::move(done));
        } else {
            answerLater<UpdateNetwork::ManifestBytes>(
                m_scheduler, this, std::move(done), std::unexpected(URLError::badURL));
        }
    });
}

ReplyAwaiter<UpdateDownload::Result> UpdateChecker::download(const UpdateManifest& manifest)
{
    // The manifest is captured by copy, so the request does not lean on the caller's reference.
    return ReplyAwaiter<UpdateDownload::Result>([this, manifest](std::function<void(UpdateDownload::Result)> done) {
        if (m_effects.installer.download) {
            m_effects.installer.download(manifest, this, std::move(done));
        } else {
            answerLater<UpdateDownload::Result>(
                m_scheduler, this, std::move(done), std::unexpected(InstallFailure::download));
        }
    });
}

ReplyAwaiter<UpdateInstall::Result> UpdateChecker::install(const QString& file, const UpdateManifest& manifest)
{
    return ReplyAwaiter<UpdateInstall::Result>([this, file, manifest](std::function<void(UpdateInstall::Result)> done) {
        if (m_effects.installer.install) {
            m_effects.installer.install(file, manifest, this, std::move(done));
        } else {
            // On the user's run this error leads to the text about not being able to replace the
            // app, and to the download page.
            answerLater<UpdateInstall::Result>(
                m_scheduler, this, std::move(done), std::unexpected(InstallFailure::notReplaceable));
        }
    });
}

void UpdateChecker::discard(const QString& file) const
{
    if (m_effects.installer.discard) {
        m_effects.installer.discard(file);
    }
}

void UpdateChecker::setAvailable(const std::optional<UpdateManifest>& manifest)
{
    if (assignIfChanged(m_available, manifest)) {
        Q_EMIT availableChanged();
    }
}

void UpdateChecker::setPhase(Phase phase)
{
    // Directly connected slots run inside the emit, and one that hears of idle may start a new
    // check at once. That is why the flows set idle as their very last step.
    if (assignIfChanged(m_phase, phase)) {
        Q_EMIT phaseChanged();
    }
}

void UpdateChecker::setMessage(const std::optional<QString>& message)
{
    if (assignIfChanged(m_message, message)) {
        Q_EMIT messageChanged();
    }
}

void UpdateChecker::setLastChecked(const std::optional<Date>& date)
{
    // This changes the value in memory only; runCheck writes the same time to the defaults itself.
    if (assignIfChanged(m_lastChecked, date)) {
        Q_EMIT lastCheckedChanged();
    }
}

void UpdateChecker::setInstalledVersion(const std::optional<QString>& version)
{
    if (assignIfChanged(m_installedVersion, version)) {
        Q_EMIT installedVersionChanged();
    }
}

} // namespace stelvane
