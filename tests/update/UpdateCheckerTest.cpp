/*
 * Drives UpdateChecker through faked effects and a virtual clock, so that days of scheduled checks
 * pass at once. A test scripts the answers to fetch, download and install, or leaves one empty and
 * gives it by hand through the matching pending callback. The fakes record each request, and the
 * tests compare those records with the checker's phase, message, available update and stored
 * defaults. Time stands still until the scheduler is advanced or told to run what is due, so a
 * scripted answer arrives only then. Flags such as inUse are read at each call, but the key and
 * the host are copied in make() and must be set before it.
 */
#include "app/update/UpdateChecker.h"

#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "tests/support/LogCapture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace stelvane {
namespace {

using namespace std::chrono_literals;
using Phase = UpdateChecker::Phase;

const QString host = QStringLiteral("updates.stelvane.test");
// Sixty-four hexadecimal digits, the length of a SHA-256 digest, so an update that carries it
// counts as installable.
const QString releaseDigest = QString(64, u'a');
// Two names that are easily confused: releasesPage is the general page the checker falls back to,
// releasePage the one a manifest names for its own version.
const QUrl releasesPage(QStringLiteral("https://updates.stelvane.test/products/stelvane/mac/"));
const QUrl releasePage(QStringLiteral("https://updates.stelvane.test/releases/2.0.0"));

// Expected messages are compared letter by letter, including the curly apostrophes.
const QString unreachable
    = QStringLiteral("Couldn’t reach updates.stelvane.test to check for updates. Try again later.");
const QString unreadable
    = QStringLiteral("The update information on updates.stelvane.test doesn’t look right. Try again later.");
const QString notVerified
    = QStringLiteral("The download couldn’t be verified, so Stelvane removed it. The download page is open instead.");
const QString downloadFailed = QStringLiteral("Couldn’t download the update. The download page is open instead.");
const QString notReplaced = QStringLiteral("Stelvane couldn’t replace itself here. The download page is open instead.");
// The foreign-folder message names this path, so the two texts have to change together.
const QString updateFolder = QStringLiteral("/home/someone/.cache/global.orrowin.stelvane.mac/updates");
const QString foreignFolder = QStringLiteral(
    "Stelvane can’t download updates: another user owns /home/someone/.cache/global.orrowin.stelvane.mac/updates.");

QString installedText(const char* version)
{
    return QStringLiteral("Stelvane %1 is installed. Restart Stelvane to finish updating.").arg(QLatin1String(version));
}

QString notByItself(const char* version)
{
    return QStringLiteral("Stelvane %1 couldn’t install by itself. Choose Download & Install.")
        .arg(QLatin1String(version));
}

// The defaults describe an update that is newer than the running 1.0.0 and can be installed, so a
// test names only the field it is about. An empty optional leaves its key out of the JSON
// altogether; it is not written as null.
struct ManifestText {
    QString version = QStringLiteral("2.0.0");
    std::optional<QString> sha256 = releaseDigest;
    std::optional<QString> minimumSystemVersion{};
    std::optional<QString> page{};
    // The %1 takes the version, so 2.1.0 gives Stelvane-2.1.0.tar.xz. A row with a url of its own
    // keeps the placeholder.
    QString url = QStringLiteral("https://updates.stelvane.test/downloads/Stelvane-%1.tar.xz");

    QByteArray bytes() const
    {
        QJsonObject object{{QStringLiteral("version"), version}, {QStringLiteral("url"), url.arg(version)}};
        if (sha256) {
            object.insert(QStringLiteral("sha256"), *sha256);
        }
        if (minimumSystemVersion) {
            object.insert(QStringLiteral("minimumSystemVersion"), *minimumSystemVersion);
        }
        if (page) {
            object.insert(QStringLiteral("page"), *page);
        }
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
};

// Wraps the text as a fetch that succeeded. Whether the checker accepts the content is another
// matter, which lets rejected manifests be built the same way.
UpdateNetwork::ManifestBytes manifestOf(ManifestText text = {})
{
    return text.bytes();
}

// The line was logged in the "updates" category at that level.
bool logged(const test::LogCapture& log, QtMsgType type, const QString& line)
{
    return log.messagesIn("global.orrowin.stelvane.mac.updates", type).contains(line);
}

// The transport's own failure, as opposed to bytes that arrive but can't be read.
// HostNotFoundError has the value 3 in Qt, which is the number the log line shows.
UpdateNetwork::ManifestBytes fetchFailure()
{
    return std::unexpected(TransportError{QNetworkReply::HostNotFoundError, QStringLiteral("Host not found")});
}

// The checker over a faked world in virtual time. Each fake answers later, through the
// scheduler, with what the test scripted; with nothing scripted the answer waits until the
// test gives it.
class UpdateCheckerTest : public ::testing::Test {
protected:
    // A fixed start lets expected dates be worked out exactly, such as launch plus 20 seconds for
    // the first check.
    static constexpr Date launch{800'000'000.0};

    // Each call builds a new checker on the same defaults and the same clock, so what an earlier
    // one stored is still there. The lambdas hold on to the fixture, so a checker must not outlive
    // it; the tests keep theirs in a local variable.
    std::unique_ptr<UpdateChecker> make()
    {
        UpdateChecker::Effects effects{
            .isEnabled = [this] { return enabled; },
            .autoInstalls = [this] { return autoInstalls; },
            .sessionActive = [this] { return sessionActive; },
            .isAppInUse = [this] { return inUse; },
            .notifyInstallFailed = [this](const QString& version) { notified.append(version); },
            .fetchManifest =
                [this](QObject* context, std::function<void(UpdateNetwork::ManifestBytes)> done) {
                    // Counted when the request is made, not when it is answered, so a fetch still
                    // waiting in pendingFetch is included.
                    ++fetches;
                    answer(context, std::move(done), fetchAnswer, pendingFetch);
                },
            .installer = {
                .canReplaceRunningApp = [this] { return canReplace; },
                .download =
                    [this](const UpdateManifest& manifest, QObject* context, UpdateInstaller::DownloadDone done) {
                        downloads.append(manifest.version);
                        answer(context, std::move(done), downloadAnswer, pendingDownload);
                    },
                .install =
                    [this](const QString& file, const UpdateManifest&, QObject* context,
                        UpdateInstaller::InstallDone done) {
                        installs.append(file);
                        answer(context, std::move(done), installAnswer, pendingInstall);
                    },
                .discard = [this](const QString& file) { discarded.append(file); },
            },
            .relaunch = [this](RelaunchMode mode) { relaunches.append(mode); },
            .open = [this](const QUrl& url) { opened.append(url); },
            .cleanUpStaleDownloads = [this](Date cutoff) { cleanups.append(cutoff); },
        };
        // Running 1.0.0 on system 12 sets the scale for the tests: 2.0.0 is newer, while a
        // manifest that asks for system 13 is out of reach.
        return std::make_unique<UpdateChecker>(defaults, scheduler,
            UpdateChecker::Configuration{
                .currentVersion = QStringLiteral("1.0.0"),
                .systemVersion = QStringLiteral("12"),
                .endpoint = UpdateEndpoint{updateHost, 443},
                .publicKey = publicKey,
                .updateFolder = updateFolder,
            },
            std::move(effects));
    }

    // Either keeps the callback for the test to call or schedules the scripted value. There is one
    // place per kind of request, so a second unanswered request replaces the first callback.
    template <class T>
    void answer(QObject* context, std::function<void(T)> done, const std::optional<T>& scripted,
        std::function<void(T)>& pending)
    {
        if (!scripted) {
            pending = std::move(done);
            return;
        }
        // A delay of zero still puts the answer after the current call, so the checker never gets
        // it while it is making the request. The value is copied now; a script changed later
        // affects the next request only.
        scheduler.schedule(0ns, context, [done = std::move(done), value = *scripted] { done(value); });
    }

    // A checker whose scheduled run at 20 s found `manifest` available.
    std::unique_ptr<UpdateChecker> startedWithAvailable(ManifestText manifest = {})
    {
        fetchAnswer = manifestOf(manifest);
        auto checker = make();
        checker->start(true);
        // The scheduled check runs here, provided checks are enabled, no session is active and
        // none was made within the last day. Answers scheduled for the same moment are run too, so
        // with autoInstalls set the download and installation may already be over on return.
        scheduler.advance(UpdateChecker::firstTickDelay);
        return checker;
    }

    // A user's check that found nothing to fetch, so that a message stands.
    void leaveAMessage(UpdateChecker& checker)
    {
        // The script is put back afterwards, so the caller's next check finds what it did before.
        // The failed fetch leaves an available update untouched.
        const auto saved = fetchAnswer;
        fetchAnswer = fetchFailure();
        checker.check(true);
        scheduler.runDue();
        fetchAnswer = saved;
        // Inside a helper an ASSERT returns from the helper only; the test itself goes on and is
        // marked as failed.
        ASSERT_EQ(checker.message(), unreachable);
    }

    // The faked world as a fresh test finds it; the clock keeps running.
    void resetWorld()
    {
        // The stored date has to go because the clock runs on by mere seconds or hours between
        // rows; with it in place the next row's first check would not be due. Call this before
        // make(), which copies the key.
        defaults.remove(UpdateChecker::lastCheckedKey);
        defaults.remove(UpdateChecker::failedAutoInstallVersionKey);
        enabled = true;
        autoInstalls = false;
        sessionActive = false;
        inUse = false;
        canReplace = true;
        publicKey = QByteArray(32, 'k');
        fetchAnswer.reset();
        downloadAnswer = downloadedFile;
        installAnswer = UpdateInstall::Result{};
        // Callbacks left over from an earlier row lead into a checker that no longer exists, so
        // they are dropped.
        pendingFetch = nullptr;
        pendingDownload = nullptr;
        pendingInstall = nullptr;
        fetches = 0;
        relaunches.clear();
        downloads.clear();
        installs.clear();
        discarded.clear();
        notified.clear();
        opened.clear();
        cleanups.clear();
    }

    static inline const QString downloadedFile = QStringLiteral("/updates/stelvane-update-1/Stelvane-2.0.0.tar.xz");

    VirtualScheduler scheduler{launch};
    MemoryDefaults defaults;
    // From here on the starting conditions let scheduled checks run but leave automatic
    // installation off, so a test that wants it has to ask for it.
    bool enabled = true;
    bool autoInstalls = false;
    bool sessionActive = false;
    bool inUse = false;
    bool canReplace = true;
    // The key the build checks releases with.
    QByteArray publicKey = QByteArray(32, 'k');
    // Empty for a build that names no update host.
    QString updateHost = host;
    // Unlike the download and the installation, which succeed unless told otherwise, a fetch has
    // no ready answer: it stays open until the test scripts one or calls pendingFetch.
    std::optional<UpdateNetwork::ManifestBytes> fetchAnswer;
    std::optional<UpdateDownload::Result> downloadAnswer = downloadedFile;
    std::optional<UpdateInstall::Result> installAnswer = UpdateInstall::Result{};
    std::function<void(UpdateNetwork::ManifestBytes)> pendingFetch;
    std::function<void(UpdateDownload::Result)> pendingDownload;
    std::function<void(UpdateInstall::Result)> pendingInstall;
    int fetches = 0;
    QList<RelaunchMode> relaunches;
    QStringList downloads;
    QStringList installs;
    QStringList discarded;
    QStringList notified;
    QList<QUrl> opened;
    QList<Date> cleanups;
};

TEST_F(UpdateCheckerTest, UnderTheTestOrPreviewHostNothingRunsByItselfYetTheUsersCheckWorks)
{
    fetchAnswer = manifestOf({.version = QStringLiteral("1.0.0")});
    auto checker = make();
    checker->start(false);
    // Three days, well past the daily check, so a schedule would have shown itself. The user's
    // check below works all the same, because it does not depend on start().
    scheduler.advanceSeconds(3 * 86'400);
    EXPECT_EQ(fetches, 0);
    EXPECT_TRUE(cleanups.isEmpty());
    EXPECT_EQ(scheduler.pendingCount(), 0U);

    checker->check(true);
    scheduler.runDue();
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(checker->message(), QStringLiteral("Stelvane 1.0.0 is up to date."));
}

TEST_F(UpdateCheckerTest, WithoutAnUpdateHostNothingIsFetchedNotEvenWhenTheUserAsks)
{
    // Cleared before make(), which builds the endpoint from it.
    updateHost.clear();
    fetchAnswer = manifestOf();
    autoInstalls = true;
    auto checker = make();
    EXPECT_FALSE(checker->checksForUpdates());
    // The spy also catches a phase that changes and returns to idle, which a look at the end would
    // miss.
    QSignalSpy phases(checker.get(), &UpdateChecker::phaseChanged);
    checker->start(true);
    EXPECT_EQ(scheduler.pendingCount(), 0U) << "no schedule";
    scheduler.advanceSeconds(3 * 86'400);
    // Each way in is tried: the user's check, the quiet one and an installation. The scripted
    // manifest holds an update, so a fetch that slipped through would leave something available.
    checker->check(true);
    checker->check(false);
    checker->downloadAndInstall();
    scheduler.runDue();

    EXPECT_EQ(fetches, 0);
    EXPECT_EQ(phases.count(), 0);
    EXPECT_EQ(checker->message(), std::nullopt);
    EXPECT_EQ(checker->available(), std::nullopt);
    EXPECT_TRUE(cleanups.isEmpty());
    EXPECT_TRUE(downloads.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckerTest, StartCleansUpOnceWithTheLaunchTimeAndChecksTwentySecondsLater)
{
    fetchAnswer = manifestOf({.version = QStringLiteral("1.0.0")});
    auto checker = make();
    checker->start(true);
    // The second start must change nothing: one cleanup is recorded here and one fetch at 20
    // seconds.
    checker->start(true);
    EXPECT_EQ(cleanups, QList<Date>{launch});

    // Stopping at 19.9 seconds and then adding the last tenth pins the delay from both sides.
    scheduler.advanceSeconds(19.9);
    EXPECT_EQ(fetches, 0);
    scheduler.advanceSeconds(0.1);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(checker->lastChecked(), launch.addingSeconds(20));
    // The date is kept in the checker and in the defaults, so that a later launch knows of this
    // check.
    EXPECT_EQ(defaults.date(UpdateChecker::lastCheckedKey), launch.addingSeconds(20));
    EXPECT_EQ(checker->message(), std::nullopt) << "a scheduled check keeps an ordinary outcome to itself";
}

TEST_F(UpdateCheckerTest, ACheckIsDueADayAfterTheLastOneOrWhenTheLastOneLiesAhead)
{
    // The hourly timer starts with the checker: the first run comes 20 s after start, the
    // next tick an hour after start.
    const struct {
        const char* name;
        // Seconds before start.
        std::optional<double> lastCheckedAgo;
        // Counts run on from the first tick to the second. With a check 23 hours before start, the
        // first tick sees 23 hours and 20 seconds and does nothing; the hourly tick sees exactly
        // 24 hours, which already counts as due.
        int atFirstTick;
        int atSecondTick;
    } rows[] = {
        {"never checked", std::nullopt, 1, 1},
        {"23 hours ago", 23 * 3600.0, 0, 1},
        {"24 hours ago", 24 * 3600.0, 1, 1},
        {"a minute after the first tick", -80.0, 1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        defaults.remove(UpdateChecker::lastCheckedKey);
        if (row.lastCheckedAgo) {
            // Measured from the current time, since the clock has moved on in earlier rows. A
            // negative value lies ahead: -80 is 80 seconds after start, a minute past the first
            // tick, and a date in the future must not hold checks back.
            defaults.setDate(UpdateChecker::lastCheckedKey, scheduler.now().addingSeconds(-*row.lastCheckedAgo));
        }
        fetches = 0;
        fetchAnswer = manifestOf({.version = QStringLiteral("1.0.0")});
        auto checker = make();
        checker->start(true);
        scheduler.advance(UpdateChecker::firstTickDelay);
        EXPECT_EQ(fetches, row.atFirstTick);
        // One interval after the 20 seconds ends at 3,620 seconds, just past the tick at 3,600.
        scheduler.advance(UpdateChecker::tickInterval);
        EXPECT_EQ(fetches, row.atSecondTick);
    }
}

TEST_F(UpdateCheckerTest, OnlyAStoredDateCountsAsTheLastCheck)
{
    defaults.setString(UpdateChecker::lastCheckedKey, QStringLiteral("yesterday"));
    EXPECT_EQ(make()->lastChecked(), std::nullopt);
    // Comparisons with NaN are false, so an age worked out from it would never reach a day; the
    // value has to be turned away when it is read.
    defaults.setDouble(UpdateChecker::lastCheckedKey, std::numeric_limits<double>::quiet_NaN());
    auto checker = make();
    EXPECT_EQ(checker->lastChecked(), std::nullopt);
    fetchAnswer = fetchFailure();
    checker->start(true);
    scheduler.advance(UpdateChecker::firstTickDelay);
    EXPECT_EQ(fetches, 1) << "a value that is not a date must not keep checks away for good";
}

TEST_F(UpdateCheckerTest, NoScheduledCheckDuringASessionOrWhenTurnedOffEvenAfterTwoDays)
{
    // Two days old, so a check is due throughout and only the session or the switch can hold it
    // back.
    defaults.setDate(UpdateChecker::lastCheckedKey, launch.addingSeconds(-2 * 86'400));
    fetchAnswer = manifestOf();
    auto checker = make();
    sessionActive = true;
    checker->start(true);
    // Covers the first run at 20 seconds and the five hourly ticks after it.
    scheduler.advanceSeconds(20 + 5 * 3600);
    EXPECT_EQ(fetches, 0);

    sessionActive = false;
    enabled = false;
    scheduler.advance(UpdateChecker::tickInterval);
    EXPECT_EQ(fetches, 0);

    enabled = true;
    // The skipped ticks are not made up for one by one: a single fetch follows.
    scheduler.advance(UpdateChecker::tickInterval);
    EXPECT_EQ(fetches, 1) << "at the first tick after the session ended";
}

TEST_F(UpdateCheckerTest, OrdinaryOutcomesAreWordedOnlyForTheUser)
{
    const struct {
        const char* name;
        // The row "1.0" equals the running 1.0.0 although it is written differently, and the
        // message names the running version. In the unreadable row the version is a number where a
        // string is expected.
        UpdateNetwork::ManifestBytes fetched;
        QString userMessage;
    } rows[] = {
        {"up to date", manifestOf({.version = QStringLiteral("1.0")}), QStringLiteral("Stelvane 1.0.0 is up to date.")},
        {"needs a newer system", manifestOf({.minimumSystemVersion = QStringLiteral("13")}),
            QStringLiteral("A newer Stelvane is out, but it needs a newer version of your system.")},
        {"rejected: not https", manifestOf({.url = QStringLiteral("http://updates.stelvane.test/%1.tar.xz")}),
            unreadable},
        {"rejected: another host", manifestOf({.url = QStringLiteral("https://elsewhere.test/%1.tar.xz")}), unreadable},
        {"unreadable", QByteArray("{\"version\": 2}"), unreadable},
        {"unreachable", fetchFailure(), unreachable},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto checker = make();
        // Puts a message in place first. A quiet check that cleared or replaced it would then be
        // noticed.
        fetchAnswer = QByteArray("not json");
        checker->check(true);
        scheduler.runDue();
        ASSERT_EQ(checker->message(), unreadable);

        // A scheduled check that finds the same says nothing.
        const QSignalSpy messages(checker.get(), &UpdateChecker::messageChanged);
        // The same answer is used twice: first for a check nobody asked for, which must not touch
        // the message, then for the user's own, which must put it into words.
        fetchAnswer = row.fetched;
        checker->check(false);
        scheduler.runDue();
        EXPECT_EQ(messages.count(), 0);
        EXPECT_EQ(checker->available(), std::nullopt);

        checker->check(true);
        scheduler.runDue();
        EXPECT_EQ(checker->message(), row.userMessage);
        EXPECT_EQ(checker->phase(), Phase::idle);
    }
}

TEST_F(UpdateCheckerTest, AFailedFetchKeepsTheLastCheckAndAnUnreadableOneWaitsADay)
{
    test::LogCapture log;
    fetchAnswer = fetchFailure();
    auto checker = make();
    checker->start(true);
    scheduler.advance(UpdateChecker::firstTickDelay);
    // Nothing is stored when the host couldn't be reached, which keeps the check due at the next
    // hourly tick.
    EXPECT_EQ(checker->lastChecked(), std::nullopt);
    EXPECT_FALSE(defaults.contains(UpdateChecker::lastCheckedKey));
    EXPECT_TRUE(logged(log, QtCriticalMsg, QStringLiteral("Update check failed: transport error 3: Host not found")));

    fetchAnswer = QByteArray("{");
    scheduler.advance(UpdateChecker::tickInterval);
    EXPECT_EQ(fetches, 2) << "a failed check is tried again at the next tick";
    // The second fetch ran on the hourly tick, 3,600 seconds after start, although the clock now
    // stands at 3,620. Bytes did arrive, so this one counts as a check even though they were
    // unreadable.
    const Date checkedAt = launch.addingSeconds(3600);
    EXPECT_EQ(checker->lastChecked(), checkedAt);
    EXPECT_EQ(defaults.date(UpdateChecker::lastCheckedKey), checkedAt);
    EXPECT_TRUE(logged(log, QtCriticalMsg, QStringLiteral("Update check: manifest unreadable")));

    // Takes the clock to 86,420 seconds, short of the 90,000 at which the check from 3,600 is a
    // day old. The advance after it passes that tick and brings the third fetch.
    scheduler.advance(23 * UpdateChecker::tickInterval);
    EXPECT_EQ(fetches, 2);
    scheduler.advance(UpdateChecker::tickInterval);
    EXPECT_EQ(fetches, 3);
}

TEST_F(UpdateCheckerTest, AnAvailableUpdateIsKeptAndOnlyADifferentOneClearsTheMessage)
{
    auto checker = startedWithAvailable();
    ASSERT_TRUE(checker->available().has_value());
    EXPECT_EQ(checker->available()->version, u"2.0.0");
    EXPECT_EQ(downloads.size(), 0) << "automatic installation is off";

    // The message comes from a failed fetch, so it has nothing to do with the update and shows
    // whether a later find clears it.
    leaveAMessage(*checker);
    // Created after the first find, so it counts only what the next two checks change.
    const QSignalSpy availableChanges(checker.get(), &UpdateChecker::availableChanged);
    fetchAnswer = manifestOf();
    checker->check(false);
    scheduler.runDue();
    EXPECT_EQ(checker->message(), unreachable) << "the same update again";
    EXPECT_EQ(availableChanges.count(), 0);

    fetchAnswer = manifestOf({.version = QStringLiteral("2.1.0")});
    checker->check(false);
    scheduler.runDue();
    EXPECT_EQ(checker->message(), std::nullopt);
    EXPECT_EQ(checker->available()->version, u"2.1.0");
    EXPECT_EQ(availableChanges.count(), 1);
}

TEST_F(UpdateCheckerTest, AutomaticInstallationWaitsForItsConditions)
{
    const struct {
        const char* name;
        // Each row breaks one condition and leaves the others met, so a download would point to
        // that condition.
        std::function<void()> setUp;
        ManifestText manifest;
    } rows[] = {
        {"turned off", [this] { autoInstalls = false; }, {}},
        {"checks turned off", [this] { enabled = false; }, {}},
        {"in front", [this] { inUse = true; }, {}},
        {"during a session", [this] { sessionActive = true; }, {}},
        {"failed before",
            [this] { defaults.setString(UpdateChecker::failedAutoInstallVersionKey, QStringLiteral("2.0.0")); }, {}},
        {"no releaseDigest", [] {}, {.sha256 = std::nullopt}},
        {"a releaseDigest with a letter beyond f", [] {}, {.sha256 = QString(63, u'a') + u'g'}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        resetWorld();
        // Set before setUp, because the first row switches it off again.
        autoInstalls = true;
        row.setUp();
        fetchAnswer = manifestOf(row.manifest);
        auto checker = make();
        // The user's check finds the update even in the rows where a scheduled check would not
        // run, so there is something that could be installed.
        checker->check(true);
        scheduler.runDue();
        ASSERT_TRUE(checker->available().has_value());
        checker->start(true);
        // Gives four chances to begin, at 20 seconds and at each of the three hourly ticks.
        scheduler.advance(UpdateChecker::firstTickDelay + 3 * UpdateChecker::tickInterval);
        EXPECT_TRUE(downloads.isEmpty());
        EXPECT_EQ(checker->message(), std::nullopt);
        EXPECT_TRUE(notified.isEmpty());
    }
}

TEST_F(UpdateCheckerTest, ABundleThatCannotBeReplacedRecordsTheFailureWithoutADownload)
{
    autoInstalls = true;
    // Found out before the download starts, so no data is fetched for a bundle that can't be
    // replaced.
    canReplace = false;
    auto checker = startedWithAvailable();
    EXPECT_TRUE(downloads.isEmpty());
    EXPECT_EQ(defaults.string(UpdateChecker::failedAutoInstallVersionKey), QStringLiteral("2.0.0"));
    EXPECT_EQ(checker->message(), notByItself("2.0.0"));
    EXPECT_EQ(notified, QStringList{QStringLiteral("2.0.0")});
    EXPECT_TRUE(checker->available().has_value()) << "the banner still offers it";

    // The stored version is what stops these two ticks from trying and notifying again.
    scheduler.advance(2 * UpdateChecker::tickInterval);
    EXPECT_EQ(notified.size(), 1) << "never tried by itself again";

    // The record names a single version, so 2.0.1 gets an attempt of its own and then takes the
    // place of 2.0.0 in the defaults.
    fetchAnswer = manifestOf({.version = QStringLiteral("2.0.1")});
    checker->check(true);
    scheduler.runDue();
    scheduler.advance(UpdateChecker::tickInterval);
    EXPECT_EQ(notified.size(), 2) << "a newer version is tried";
    EXPECT_EQ(defaults.string(UpdateChecker::failedAutoInstallVersionKey), QStringLiteral("2.0.1"));
}

TEST_F(UpdateCheckerTest, AnAutomaticInstallationInTheSameRunRelaunchesInTheBackground)
{
    test::LogCapture log;
    autoInstalls = true;
    auto checker = startedWithAvailable();
    EXPECT_EQ(downloads, QStringList{QStringLiteral("2.0.0")});
    EXPECT_EQ(installs, QStringList{downloadedFile});
    // The downloaded file is handed back after a successful installation too, not just after a
    // failure.
    EXPECT_EQ(discarded, installs);
    // No one is at the app, so it must not push itself to the front when it comes back.
    EXPECT_EQ(relaunches, QList{RelaunchMode::inBackground});
    EXPECT_EQ(checker->available(), std::nullopt);
    EXPECT_EQ(checker->installedVersion(), QStringLiteral("2.0.0"));
    EXPECT_EQ(checker->message(), installedText("2.0.0"));
    EXPECT_EQ(checker->phase(), Phase::idle);
    EXPECT_TRUE(logged(log, QtInfoMsg, QStringLiteral("Installed 2.0.0; relaunching")));
}

TEST_F(UpdateCheckerTest, ComingToTheFrontDuringAnAutomaticDownloadDiscardsItQuietly)
{
    autoInstalls = true;
    // Leaves the download open, so the test can change the world before the answer comes.
    downloadAnswer.reset();
    auto checker = startedWithAvailable();
    ASSERT_TRUE(pendingDownload);
    EXPECT_EQ(checker->phase(), Phase::downloading);
    EXPECT_EQ(checker->statusText(), QStringLiteral("Downloading Stelvane 2.0.0…"));

    inUse = true;
    // The conditions are looked at again once the file is there. The app is now in use, so the
    // file is given up before anything is installed.
    pendingDownload(downloadedFile);
    EXPECT_EQ(discarded, QStringList{downloadedFile});
    EXPECT_TRUE(installs.isEmpty());
    EXPECT_EQ(checker->phase(), Phase::idle);
    EXPECT_EQ(checker->message(), std::nullopt);
    EXPECT_TRUE(checker->available().has_value());

    inUse = false;
    // Giving up was not recorded as a failure of this version, so the tick may begin again once
    // the app is out of use.
    scheduler.advance(UpdateChecker::tickInterval);
    EXPECT_EQ(downloads.size(), 2) << "the next tick tries again";
}

TEST_F(UpdateCheckerTest, ComingToTheFrontDuringAnAutomaticInstallationHoldsTheRelaunchBack)
{
    test::LogCapture log;
    autoInstalls = true;
    installAnswer.reset();
    auto checker = startedWithAvailable();
    ASSERT_TRUE(pendingInstall);
    EXPECT_EQ(checker->statusText(), QStringLiteral("Installing Stelvane 2.0.0…"));

    inUse = true;
    // The empty braces stand for success. The new version is already in place and stays there;
    // what is dropped is the relaunch, and the message asks the user to do it.
    pendingInstall({});
    EXPECT_TRUE(relaunches.isEmpty());
    EXPECT_EQ(checker->installedVersion(), QStringLiteral("2.0.0"));
    EXPECT_EQ(checker->message(), installedText("2.0.0"));
    EXPECT_EQ(checker->phase(), Phase::idle);
    EXPECT_TRUE(logged(log, QtInfoMsg, QStringLiteral("Installed 2.0.0; relaunch held back")));
}

TEST_F(UpdateCheckerTest, AnUpdateWithoutADigestSendsTheUserToItsPage)
{
    const struct {
        const char* name;
        std::optional<QString> page;
        QUrl opened;
    } rows[] = {
        {"trusted page", releasePage.toString(), releasePage},
        {"no page", std::nullopt, releasesPage},
        {"page elsewhere", QStringLiteral("https://elsewhere.test/stelvane"), releasesPage},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Also clears the date of the last row's check; otherwise the scheduled check in
        // startedWithAvailable would not be due and nothing would be found.
        resetWorld();
        // A page is used only if it is on the update host. The one on elsewhere.test is passed
        // over for the general page, just as if the manifest had named none.
        auto checker = startedWithAvailable({.sha256 = std::nullopt, .page = row.page});
        checker->downloadAndInstall();
        scheduler.runDue();
        EXPECT_EQ(opened, QList<QUrl>{row.opened});
        EXPECT_TRUE(downloads.isEmpty());
        EXPECT_EQ(checker->phase(), Phase::idle);
    }
}

// No release could pass the signature check, so none is downloaded or counted as failed: the
// user is sent to the page, even with automatic installation on and a bundle that cannot be
// replaced.
TEST_F(UpdateCheckerTest, ABuildWithoutAKeyOffersEveryUpdateThroughItsPage)
{
    // The second row would record a failure if the missing key were not considered first. The
    // third shows that 31 bytes count as no key at all, where the other tests use 32.
    const struct {
        const char* name;
        QByteArray key;
        bool canReplace;
    } rows[] = {
        {"no key", {}, true},
        {"no key, a bundle that cannot be replaced", {}, false},
        {"a key one byte short", QByteArray(31, 'k'), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        resetWorld();
        // Has to stand between the reset, which restores the full key, and startedWithAvailable,
        // which builds the checker with it.
        publicKey = row.key;
        canReplace = row.canReplace;
        autoInstalls = true;
        auto checker = startedWithAvailable({.page = releasePage.toString()});
        scheduler.advance(3 * UpdateChecker::tickInterval);
        ASSERT_TRUE(checker->available().has_value());
        EXPECT_FALSE(checker->isInstallable(*checker->available()));
        EXPECT_TRUE(downloads.isEmpty());
        // A recorded failure here would wrongly mark the version as tried.
        EXPECT_FALSE(defaults.contains(UpdateChecker::failedAutoInstallVersionKey));
        EXPECT_TRUE(notified.isEmpty());
        EXPECT_EQ(checker->message(), std::nullopt);

        checker->downloadAndInstall();
        scheduler.runDue();
        EXPECT_EQ(opened, QList<QUrl>{releasePage});
        EXPECT_TRUE(downloads.isEmpty());
        EXPECT_EQ(checker->message(), std::nullopt);
        EXPECT_EQ(checker->phase(), Phase::idle);
    }
}

TEST_F(UpdateCheckerTest, TheUsersInstallationAlwaysRelaunchesAndAfterItTheInstalledVersionCounts)
{
    // The same flag that holds an automatic relaunch back has no such effect here, because the
    // user asked for the installation.
    inUse = true;
    auto checker = startedWithAvailable();
    checker->downloadAndInstall();
    EXPECT_EQ(checker->phase(), Phase::downloading);
    scheduler.runDue();
    EXPECT_EQ(relaunches, QList{RelaunchMode::inFront});
    EXPECT_EQ(checker->installedVersion(), QStringLiteral("2.0.0"));

    // Found again, or an older one that is newer than the running version: the restart stays.
    for (const char* version : {"2.0.0", "1.5.0"}) {
        SCOPED_TRACE(version);
        // The installed 2.0.0 is now the measure, not the running 1.0.0: by the latter 1.5.0 would
        // be offered, and installing it would be a step back.
        fetchAnswer = manifestOf({.version = QString::fromLatin1(version)});
        checker->check(false);
        scheduler.runDue();
        EXPECT_EQ(checker->available(), std::nullopt);
        EXPECT_EQ(checker->message(), installedText("2.0.0"));
    }

    // Newer than the installed version as well, so it is offered before the restart has taken
    // place.
    fetchAnswer = manifestOf({.version = QStringLiteral("2.1.0")});
    checker->check(false);
    scheduler.runDue();
    ASSERT_TRUE(checker->available().has_value());
    EXPECT_EQ(checker->available()->version, u"2.1.0");
}

TEST_F(UpdateCheckerTest, EveryFailureIsWordedAsItsTableSays)
{
    // The bare std::unexpected converts to the result type of either step, so one helper serves
    // the download and the installation.
    const auto failed = [](InstallFailure failure) { return std::unexpected(failure); };
    const struct {
        const char* name;
        bool automatic;
        // Each row sets either download or install. Where install is set, the download keeps its
        // scripted success, so the installation is reached.
        std::optional<InstallFailure> download;
        std::optional<InstallFailure> install;
        // Empty for an automatic download that failed: nothing is said or recorded, so a later
        // tick can try the version again.
        std::optional<QString> message;
        bool pageOpened;
    } rows[] = {
        {"automatic, too large", true, InstallFailure::tooLarge, std::nullopt, notByItself("2.0.0"), false},
        {"automatic, checksum", true, InstallFailure::checksum, std::nullopt, notByItself("2.0.0"), false},
        {"automatic, download", true, InstallFailure::download, std::nullopt, std::nullopt, false},
        {"automatic, foreign folder", true, InstallFailure::foreignFolder, std::nullopt, foreignFolder, false},
        {"automatic, install", true, std::nullopt, InstallFailure::signature, notByItself("2.0.0"), false},
        {"user, too large", false, InstallFailure::tooLarge, std::nullopt, notVerified, true},
        {"user, checksum", false, InstallFailure::checksum, std::nullopt, notVerified, true},
        {"user, download", false, InstallFailure::download, std::nullopt, downloadFailed, true},
        {"user, foreign folder", false, InstallFailure::foreignFolder, std::nullopt, foreignFolder, true},
        {"user, not replaceable", false, std::nullopt, InstallFailure::notReplaceable, notReplaced, true},
        {"user, copy", false, std::nullopt, InstallFailure::copy, notReplaced, true},
        {"user, swap", false, std::nullopt, InstallFailure::swap, notReplaced, true},
        {"user, mount", false, std::nullopt, InstallFailure::mount, notVerified, true},
        {"user, wrong app", false, std::nullopt, InstallFailure::wrongApp, notVerified, true},
        {"user, signature", false, std::nullopt, InstallFailure::signature, notVerified, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        resetWorld();
        test::LogCapture log;
        autoInstalls = row.automatic;
        if (row.download) {
            downloadAnswer = failed(*row.download);
        }
        if (row.install) {
            installAnswer = failed(*row.install);
        }
        auto checker = startedWithAvailable({.page = releasePage.toString()});
        // With automatic installation on, the attempt has already run and failed inside
        // startedWithAvailable; otherwise the user starts it here.
        if (!row.automatic) {
            checker->downloadAndInstall();
            scheduler.runDue();
        }
        EXPECT_EQ(downloads.size(), 1);
        EXPECT_EQ(checker->message(), row.message);
        EXPECT_EQ(opened, row.pageOpened ? QList<QUrl>{releasePage} : QList<QUrl>{});
        // The message tells which failures count against the version. An automatic checksum
        // failure is stored and notified once; an automatic foreign-folder failure shows its
        // message but does neither.
        const bool recorded = row.automatic && row.message == notByItself("2.0.0");
        EXPECT_EQ(defaults.contains(UpdateChecker::failedAutoInstallVersionKey), recorded);
        EXPECT_EQ(notified.size(), recorded ? 1 : 0);
        // When the download fails both lists are empty; when the installation fails both hold the
        // one file.
        EXPECT_EQ(discarded, installs) << "a downloaded file always goes back";
        EXPECT_TRUE(relaunches.isEmpty());
        EXPECT_EQ(checker->phase(), Phase::idle);
        EXPECT_TRUE(checker->available().has_value()) << "the banner keeps offering it";
        const QString line = row.download ? QStringLiteral("Update download failed: %1").arg(toRaw(*row.download))
                                          : QStringLiteral("Update install failed: %1").arg(toRaw(*row.install));
        EXPECT_TRUE(logged(log, QtCriticalMsg, line));
    }
}

TEST_F(UpdateCheckerTest, ACheckAndAnInstallationNeverOverlap)
{
    auto checker = make();
    checker->check(true);
    // Sent while the first fetch is open, since no answer has been scripted.
    checker->check(true);
    EXPECT_EQ(checker->phase(), Phase::checking);
    EXPECT_EQ(checker->statusText(), QStringLiteral("Checking for updates…"));
    scheduler.runDue();
    EXPECT_EQ(fetches, 1) << "the second press returns at once";
    checker->downloadAndInstall();
    checker->start(true);
    // Passes the first run at 20 seconds and the hourly tick, both of which find the checker busy.
    scheduler.advance(UpdateChecker::firstTickDelay + UpdateChecker::tickInterval);
    EXPECT_EQ(fetches, 1) << "ticks during a check do nothing";
    // The open check still ends normally: what was refused in the meantime has not disturbed it.
    pendingFetch(manifestOf());
    EXPECT_EQ(checker->phase(), Phase::idle);
    ASSERT_TRUE(checker->available().has_value());

    downloadAnswer.reset();
    checker->downloadAndInstall();
    scheduler.runDue();
    ASSERT_TRUE(pendingDownload);
    // With the download open, a check, a second installation and a tick with automatic
    // installation switched on are tried in turn. Both counts stay at one, so none of them gets
    // past the running download.
    checker->check(true);
    checker->downloadAndInstall();
    autoInstalls = true;
    scheduler.advance(UpdateChecker::tickInterval);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(downloads.size(), 1);
}

} // namespace
} // namespace stelvane
