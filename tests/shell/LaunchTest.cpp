/*
 * Checks the steps from the command line to an open store, and the gate for web addresses.
 * Arguments become launch options or an error that carries the usage text, and an environment
 * variable marks a test host, which changes both the tray wait and where the store goes. Opening
 * the store runs against injected callbacks, so each mix of entitlement, setting and failure can
 * be staged and the resulting facts compared. Most tests are tables whose rows are independent of
 * each other.
 */
#include "app/foundation/MemoryDefaults.h"
#include "app/shell/AppEntry.h"
#include "app/shell/ExternalUrlOpener.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/StoreOpening.h"
#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using Action = LaunchOptions::Action;
using Kind = MotionFeedChoice::Kind;

TEST(LaunchOptionsTest, ReadsTheCommandLine)
{
    const struct {
        const char* name;
        QStringList arguments;
        std::optional<Action> action; // none: refused
        // Compared only for rows that run. Refused rows fill it in just to reach the error text
        // further along.
        Kind feed = Kind::udp;
        // The port when no option names one. It is compared for the udp feed alone, so the zeros
        // in replay rows stand for nothing.
        quint16 port = 4242;
        bool screenshots = false;
        // A piece of the expected message, not the whole, so the wording around it may change.
        // Left empty where the line is accepted.
        const char* error = "";
        bool loop = false;
        bool demo = false;
        double speed = 1.0;
    } rows[] = {
        {"nothing", {}, Action::run},
        {"help", {QStringLiteral("--help")}, Action::showHelp},
        {"short help", {QStringLiteral("-h")}, Action::showHelp},
        {"version", {QStringLiteral("--version")}, Action::showVersion},
        {"udp port", {QStringLiteral("--motion-udp"), QStringLiteral("5000")}, Action::run, Kind::udp, 5000},
        {"replay", {QStringLiteral("--motion-replay"), QStringLiteral("/x.txt")}, Action::run, Kind::replay},
        {"screenshots", {QStringLiteral("-screenshots")}, Action::run, Kind::udp, 4242, true},
        {"screenshots among options",
            {QStringLiteral("--motion-udp"), QStringLiteral("4300"), QStringLiteral("-screenshots")}, Action::run,
            Kind::udp, 4300, true},
        {"port 0", {QStringLiteral("--motion-udp"), QStringLiteral("0")}, std::nullopt, Kind::udp, 0, false,
            "1 to 65535"},
        {"port not a number", {QStringLiteral("--motion-udp"), QStringLiteral("42x")}, std::nullopt, Kind::udp, 0,
            false, "1 to 65535"},
        {"two feeds",
            {QStringLiteral("--motion-replay"), QStringLiteral("/x.txt"), QStringLiteral("--motion-udp"),
                QStringLiteral("5000")},
            std::nullopt, Kind::udp, 0, false, "not both"},
        {"speed without replay", {QStringLiteral("--motion-replay-speed"), QStringLiteral("2")}, std::nullopt,
            Kind::udp, 0, false, "only with --motion-replay"},
        {"not exactly -screenshots", {QStringLiteral("-screenshot")}, std::nullopt, Kind::udp, 0, false,
            "Unknown option"},
        {"unknown option", {QStringLiteral("--frobnicate")}, std::nullopt, Kind::udp, 0, false, "frobnicate"},
        {"missing value", {QStringLiteral("--motion-udp")}, std::nullopt, Kind::udp, 0, false, "motion-udp"},
        {"positional argument", {QStringLiteral("store.db")}, std::nullopt, Kind::udp, 0, false, "store.db"},
        {"looped replay",
            {QStringLiteral("--motion-replay"), QStringLiteral("/x.txt"), QStringLiteral("--motion-replay-loop")},
            Action::run, Kind::replay, 0, false, "", true},
        {"loop without replay", {QStringLiteral("--motion-replay-loop")}, std::nullopt, Kind::udp, 0, false,
            "only with --motion-replay"},
        {"demo", {QStringLiteral("--demo")}, Action::run, Kind::replay, 0, false, "", true, true},
        {"demo at a speed", {QStringLiteral("--demo"), QStringLiteral("--motion-replay-speed"), QStringLiteral("20")},
            Action::run, Kind::replay, 0, false, "", true, true, 20.0},
        {"demo with a replay", {QStringLiteral("--demo"), QStringLiteral("--motion-replay"), QStringLiteral("/x.txt")},
            std::nullopt, Kind::udp, 0, false, "--demo plays its own recording"},
        {"demo with a tracker", {QStringLiteral("--motion-udp"), QStringLiteral("5000"), QStringLiteral("--demo")},
            std::nullopt, Kind::udp, 0, false, "--demo plays its own recording"},
    };
    // The table covers three groups: options accepted alone, options that need or exclude one
    // another, and values that cannot be read. A speed or a loop needs a replay or the demo, and
    // the demo excludes both other feeds.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The parser takes the whole command line, so the program's name goes in front. The second
        // argument is the recording the demo is to play.
        const auto options
            = parseLaunchOptions(QStringList{QStringLiteral("stelvane")} + row.arguments, QStringLiteral("/demo.txt"));
        if (!row.action) {
            ASSERT_FALSE(options.has_value());
            EXPECT_TRUE(options.error().message.contains(QLatin1String(row.error)))
                << options.error().message.toStdString();
            // The message must fit on one line, as the usage travels beside it in a field of its
            // own.
            EXPECT_FALSE(options.error().message.contains(u'\n'));
            EXPECT_TRUE(options.error().usage.contains(QStringLiteral("--motion-udp")));
            // A refused line has no options to look at, so the checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(options.has_value()) << options.error().message.toStdString();
        EXPECT_EQ(options->action, *row.action);
        EXPECT_EQ(options->screenshots, row.screenshots);
        // Help and version end the launch, so their rows make no claim about the feed.
        if (row.action == Action::run) {
            EXPECT_EQ(options->motionFeed.kind, row.feed);
            if (row.feed == Kind::udp) {
                EXPECT_EQ(options->motionFeed.udpPort, row.port);
            }
            EXPECT_EQ(options->motionFeed.replayLoop, row.loop);
            EXPECT_EQ(options->demo, row.demo);
            // An exact comparison is fine here: 1 and 20 have exact values as doubles.
            EXPECT_EQ(options->motionFeed.replaySpeed, row.speed);
            if (row.demo) {
                // The demo is a looped replay of the path handed to the parser, and not of a path
                // from the arguments.
                EXPECT_EQ(options->motionFeed.replayPath, QStringLiteral("/demo.txt"));
            }
        }
    }
}

TEST(LaunchOptionsTest, AnIntentStandsAloneAndIsOneOfFourWords)
{
    const struct {
        const char* name;
        QStringList arguments;
        // An accepted row must yield both the runIntent action and this word's intent.
        std::optional<ShortcutIntent> intent; // none: refused
        const char* error = "";
    } rows[] = {
        {"start", {QStringLiteral("--intent"), QStringLiteral("start")}, ShortcutIntent::startMonitoring},
        {"stop", {QStringLiteral("--intent"), QStringLiteral("stop")}, ShortcutIntent::stopMonitoring},
        {"break", {QStringLiteral("--intent=break")}, ShortcutIntent::takeBreak},
        {"score", {QStringLiteral("--intent"), QStringLiteral("score")}, ShortcutIntent::todayScore},
        {"another word", {QStringLiteral("--intent"), QStringLiteral("dance")}, std::nullopt, "dance"},
        {"words are exact", {QStringLiteral("--intent"), QStringLiteral("Start")}, std::nullopt, "Start"},
        {"no word", {QStringLiteral("--intent")}, std::nullopt, "intent"},
        {"with the demo", {QStringLiteral("--intent"), QStringLiteral("start"), QStringLiteral("--demo")}, std::nullopt,
            "no other option"},
        {"in the background", {QStringLiteral("--background"), QStringLiteral("--intent"), QStringLiteral("score")},
            std::nullopt, "no other option"},
        {"with -screenshots", {QStringLiteral("-screenshots"), QStringLiteral("--intent"), QStringLiteral("score")},
            std::nullopt, "no other option"},
        {"beside an unknown option", {QStringLiteral("--intent=score"), QStringLiteral("--frobnicate")}, std::nullopt,
            "frobnicate"},
    };
    // Both ways of giving the value, as a separate argument and after an equals sign, must work.
    // Case counts, so "Start" is refused, and another known option beside the intent is refused
    // wherever it stands.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto options = parseLaunchOptions(QStringList{QStringLiteral("stelvane")} + row.arguments);
        if (!row.intent) {
            ASSERT_FALSE(options.has_value());
            EXPECT_TRUE(options.error().message.contains(QLatin1String(row.error)))
                << options.error().message.toStdString();
            // Refused without a display, with the usage.
            EXPECT_TRUE(options.error().forIntent);
            // The usage must list the four words, since a mistyped one is a likely way to get
            // here.
            EXPECT_TRUE(options.error().usage.contains(QStringLiteral("start|stop|break|score")));
            continue;
        }
        ASSERT_TRUE(options.has_value()) << options.error().message.toStdString();
        EXPECT_EQ(options->action, Action::runIntent);
        EXPECT_EQ(options->intent, row.intent);
    }

    // Only a command line that names an intent is refused without a display.
    EXPECT_FALSE(parseLaunchOptions({QStringLiteral("stelvane"), QStringLiteral("--frobnicate")}).error().forIntent);
    // Accepted by itself as an ordinary run, which shows that the refusal in the table came from
    // its pairing with an intent.
    const auto background = parseLaunchOptions({QStringLiteral("stelvane"), QStringLiteral("--background")});
    ASSERT_TRUE(background.has_value());
    EXPECT_EQ(background->action, Action::run);
    EXPECT_TRUE(background->background);
}

TEST(LaunchOptionsTest, TheUsageNamesTheProgramAndListsTheFourIntents)
{
    // Given with folders in front, so the usage has to cut the path down to its last part to begin
    // as the rows below demand.
    const auto refused = parseLaunchOptions(
        {QStringLiteral("/opt/Stelvane.app/bin/stelvane"), QStringLiteral("--intent"), QStringLiteral("foo")});
    ASSERT_FALSE(refused.has_value());
    const struct {
        const char* name;
        QString usage;
    } rows[] = {
        {"a refused intent", refused.error().usage},
        {"help", launchUsage(QStringLiteral("stelvane"))},
        // No command line to name it by.
        {"no program path", launchUsage(QString())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.usage.startsWith(QStringLiteral("Usage: stelvane [options]\n"))) << row.usage.toStdString();
        EXPECT_TRUE(row.usage.contains(QStringLiteral("--intent <start|stop|break|score>")));
        // Comparing the end of the text pins the order and the spacing of the list, and that
        // nothing follows it.
        EXPECT_TRUE(row.usage.endsWith(QStringLiteral("\nIntents, the words of --intent:\n"
                                                      "  start  Start posture monitoring.\n"
                                                      "  stop   Stop posture monitoring.\n"
                                                      "  break  Take a posture break.\n"
                                                      "  score  Print today's posture score.\n")))
            << row.usage.toStdString();
    }
}

// A fixed prefix, a UUID in upper-case hex (groups of 8, 4, 4, 4 and 12 digits) and the store
// suffix. It is anchored at both ends, so nothing may stand before or after.
const QRegularExpression testHostName(
    QStringLiteral("^StelvaneTestHost-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.store$"));

TEST(TrayHostWaitTest, AMinuteUnlessATestHostAsksForLess)
{
    using std::chrono::milliseconds;
    const struct {
        bool testHost;
        std::optional<QString> value;
        milliseconds wait;
    } rows[] = {
        {false, std::nullopt, std::chrono::minutes(1)},
        {true, std::nullopt, std::chrono::minutes(1)},
        {true, QStringLiteral("2500"), milliseconds(2500)},
        {true, QStringLiteral("0"), milliseconds(0)},
        {true, QStringLiteral("60000"), milliseconds(60000)},
        // Outside a test host the variable counts for nothing.
        {false, QStringLiteral("2500"), std::chrono::minutes(1)},
        // Anything but a plain count within the minute is ignored.
        {true, QStringLiteral("99999"), std::chrono::minutes(1)},
        {true, QStringLiteral("999999999999"), std::chrono::minutes(1)},
        {true, QStringLiteral("-5"), std::chrono::minutes(1)},
        {true, QStringLiteral("+5"), std::chrono::minutes(1)},
        {true, QStringLiteral(" 5"), std::chrono::minutes(1)},
        {true, QStringLiteral("2.5"), std::chrono::minutes(1)},
        {true, QStringLiteral("\u0665"), std::chrono::minutes(1)},
        {true, QString(), std::chrono::minutes(1)},
    };
    for (const auto& row : rows) {
        // An unset variable gets a label of its own, so a failure tells it from one that is set
        // but empty.
        SCOPED_TRACE(row.value.value_or(QStringLiteral("(unset)")).toStdString());
        QProcessEnvironment environment;
        // The variable's presence makes a test host. Its value plays no part.
        if (row.testHost) {
            environment.insert(QStringLiteral("XCTestConfigurationFilePath"), QString());
        }
        if (row.value) {
            environment.insert(QStringLiteral("STELVANE_TRAY_HOST_WAIT_MS"), *row.value);
        }
        EXPECT_EQ(trayHostWait(environment), row.wait);
    }
}

TEST(StoreOpeningTest, TemporaryStoreNamesAreNewEachTimeAndCreateNothing)
{
    // Two calls in a row, because a name built from the process or the clock alone could repeat.
    const QString first = temporaryStoreURL();
    const QString second = temporaryStoreURL();
    EXPECT_NE(first, second);
    for (const QString& path : {first, second}) {
        const QFileInfo file(path);
        EXPECT_EQ(file.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        EXPECT_TRUE(testHostName.match(file.fileName()).hasMatch()) << path.toStdString();
        // Making a name must not touch the disk. The file comes into being when a store is opened
        // there.
        EXPECT_FALSE(file.exists());
    }
}

// Records what the store opening asked for; an entitled machine whose user wants the cloud.
// The store files (the opening creates them owner-only) go to a folder of the test's own, the
// test host's too: QDir::tempPath() follows TMPDIR.
struct Opening {
    // Declared first, so it is created while TMPDIR still has its old value, and removed last,
    // after the destructor has put that value back.
    QTemporaryDir folder;
    // Read by the member initialiser, which runs before the constructor's body overwrites the
    // variable. The optional keeps "not set" apart from "set to nothing", so each can be restored
    // as it was.
    std::optional<QByteArray> previousTmp
        = qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    MemoryDefaults defaults;
    int probes = 0;
    int candidateReads = 0;
    bool probeAnswer = true;
    // Whether the factory succeeds for a configuration with a cloud database. The next flag
    // decides for those without one.
    bool mirrorOpens = true;
    bool localOpens = true;
    QList<ModelConfiguration> configurations;

    Opening()
    {
        defaults.setBool(ModelStore::cloudEnabledKey, true);
        // Changes the environment of the whole process, so the object must be destroyed before a
        // test that expects the usual temporary folder.
        qputenv("TMPDIR", QFile::encodeName(folder.path()));
    }
    // Runs even when an ASSERT leaves the test early, so the changed variable does not leak into
    // the tests after it.
    ~Opening()
    {
        if (previousTmp) {
            qputenv("TMPDIR", *previousTmp);
        } else {
            qunsetenv("TMPDIR");
        }
    }

    QString storePath() const { return folder.filePath(QStringLiteral("Stelvane.store")); }

    // The callbacks hold this object's address and read its flags when called, so a test sets the
    // flags first and then opens.
    OpenedSessionStore open(bool testHost)
    {
        return openSessionStore({
            .testHost = testHost,
            .defaults = defaults,
            .cloudEntitlement =
                [this] {
                    ++probes;
                    return probeAnswer;
                },
            .factory = [this](const ModelConfiguration& configuration) -> ModelStore::ContainerResult {
                // Noted before the outcome is decided, so refused attempts are in the list too, in
                // the order they were made.
                configurations.append(configuration);
                // The presence of a cloud database tells a mirrored attempt from a local one.
                const bool opens = configuration.cloudDatabase ? mirrorOpens : localOpens;
                if (!opens) {
                    return std::unexpected(StoreError{QStringLiteral("refused")});
                }
                // A success hands back a store in memory, so what is checked is the configuration
                // asked for and not what ends up in a file.
                return ModelStore::makeInMemoryContainer();
            },
            .legacyCandidates =
                [this] {
                    ++candidateReads;
                    // Counted, but with nothing to offer, so the opening goes on to its own
                    // location.
                    return QStringList{};
                },
            .storeLocation = [this] { return storePath(); },
        });
    }
};

TEST(StoreOpeningTest, ATestHostOpensANewTemporaryFileWithoutTheCloud)
{
    const struct {
        const char* name;
        std::optional<QString> variable;
        bool testHost;
    } rows[] = {
        {"absent", std::nullopt, false},
        {"present and empty", QString(), true},
        {"present with a value", QStringLiteral("/tmp/config.xctestconfiguration"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/user"));
        if (row.variable) {
            environment.insert(QStringLiteral("XCTestConfigurationFilePath"), *row.variable);
        }
        // An ASSERT, since the rest of the row opens the store by this answer and would otherwise
        // check the wrong branch.
        ASSERT_EQ(isTestHost(environment), row.testHost);

        Opening opening;
        const auto opened = opening.open(isTestHost(environment));
        ASSERT_NE(opened.container, nullptr);
        // last() on an empty list is undefined, so an opening that asked for nothing must end the
        // test here.
        ASSERT_FALSE(opening.configurations.isEmpty());
        const ModelConfiguration& last = opening.configurations.last();
        if (row.testHost) {
            // One attempt and no more: a test host goes straight to its temporary file, although
            // the fixture's defaults ask for the cloud and the probe would allow it.
            EXPECT_EQ(opening.configurations.size(), 1);
            EXPECT_FALSE(last.cloudDatabase.has_value());
            const QFileInfo file(last.location.value_or(QString()));
            EXPECT_EQ(file.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
            EXPECT_TRUE(testHostName.match(file.fileName()).hasMatch());
            // The user's older stores must not even be looked for, and the next check says the
            // same of the entitlement.
            EXPECT_EQ(opening.candidateReads, 0);
            EXPECT_EQ(opening.probes, 0);
            EXPECT_EQ(opened.facts, StoreFacts{});
        } else {
            EXPECT_EQ(last.location, opening.storePath());
            EXPECT_EQ(opening.candidateReads, 1);
            // An ordinary opening with the cloud wanted asks about the entitlement twice, so this
            // count changes if either of the two callers does.
            EXPECT_EQ(opening.probes, 2);
            EXPECT_EQ(opened.facts, (StoreFacts{.isCloudOpen = true, .isCloudEntitled = true}));
        }
    }
}

TEST(StoreOpeningTest, TheFlagWordMapsOntoTheFourFlags)
{
    using ModelStore::OpenFlag;
    EXPECT_EQ(storeFacts({}, false), StoreFacts{});
    EXPECT_EQ(storeFacts(OpenFlag::temporaryStore, false), StoreFacts{.isTemporary = true});
    EXPECT_EQ(storeFacts(OpenFlag::cloudMirrored, true), (StoreFacts{.isCloudOpen = true, .isCloudEntitled = true}));
    EXPECT_EQ(
        storeFacts(OpenFlag::cloudFellBackToLocal, true), (StoreFacts{.cloudFellBack = true, .isCloudEntitled = true}));
    // Several flags in one word are read independently, so this one yields three facts together.
    // The entitlement comes from the second argument and stays false.
    EXPECT_EQ(storeFacts(ModelStore::OpenFlags::fromInt(0x10101), false),
        (StoreFacts{.isTemporary = true, .isCloudOpen = true, .cloudFellBack = true}));

    // Every flag reached through the opening itself.
    const struct {
        const char* name;
        bool entitled;
        bool wantsCloud;
        bool mirrorOpens;
        bool localOpens;
        // If the mirror fails and the local file opens, the fallback is reported. If both fail,
        // the store is temporary and the fallback is not reported, while the entitlement still is.
        StoreFacts facts;
    } rows[] = {
        {"not entitled", false, true, true, true, {}},
        {"entitled, cloud off", true, false, true, true, {.isCloudEntitled = true}},
        {"mirrored", true, true, true, true, {.isCloudOpen = true, .isCloudEntitled = true}},
        {"mirror failed", true, true, false, true, {.cloudFellBack = true, .isCloudEntitled = true}},
        {"nothing opens", true, true, false, false, {.isTemporary = true, .isCloudEntitled = true}},
        {"local file fails", false, false, true, false, {.isTemporary = true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Opening opening;
        opening.probeAnswer = row.entitled;
        // Overrides the true that the constructor stored, so it has to come before open().
        opening.defaults.setBool(ModelStore::cloudEnabledKey, row.wantsCloud);
        opening.mirrorOpens = row.mirrorOpens;
        opening.localOpens = row.localOpens;
        // Not a test host, as that path skips the probe and the cloud and could not reach these
        // facts.
        const auto opened = opening.open(false);
        // Holds even for the rows in which the factory refuses every attempt: the opening must
        // then supply a store by itself.
        ASSERT_NE(opened.container, nullptr);
        EXPECT_EQ(opened.facts, row.facts);
    }
}

TEST(ExternalUrlOpenerTest, OnlyHttpsAddressesGoOut)
{
    // QUrl turns the scheme to lower case, so the capitals in the second row pass. A port, a query
    // and a fragment are allowed. The refused rows have another scheme, no scheme at all, or https
    // with no host to go to.
    const struct {
        const char* address;
        bool opens;
    } rows[] = {
        {"https://orrowin.global/products/stelvane/mac/", true},
        {"HTTPS://orrowin.global/downloads/", true},
        {"https://orrowin.global:8443/a?b=c#d", true},
        {"http://orrowin.global/products/stelvane/mac/", false},
        {"file:///home/user/.bashrc", false},
        {"stelvane://open", false},
        {"javascript:alert(1)", false},
        {"/products/stelvane/help/", false},
        {"orrowin.global/help", false},
        {"https:///nohost", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        QList<QUrl> opened;
        // Stands in for the desktop and accepts everything, so a false result must come from the
        // opener's own check.
        const ExternalUrlOpener opener([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        // Made anew for each row, so the count below belongs to this address alone.
        test::LogCapture log;
        const QUrl url(QString::fromLatin1(row.address));
        EXPECT_EQ(opener.open(url), row.opens);
        // A refused address must not reach the desktop at all, and the next line expects exactly
        // one log message for it.
        EXPECT_EQ(opened.size(), row.opens ? 1 : 0);
        EXPECT_EQ(log.messages().size(), row.opens ? 0 : 1);
    }
}

TEST(ExternalUrlOpenerTest, ADesktopThatRefusesIsReported)
{
    const ExternalUrlOpener opener([](const QUrl&) { return false; });
    test::LogCapture log;
    // The address passes the check, so both the false result and the message are due to the
    // desktop's answer.
    EXPECT_FALSE(opener.open(QUrl(QStringLiteral("https://orrowin.global/"))));
    EXPECT_EQ(log.messages().size(), 1);
}

} // namespace
} // namespace stelvane
