/*
 * Turns the command line into launch options, or into an error that carries the usage text, and
 * turns options back into arguments for starting the app again. Parsing and the usage text share
 * one description of the options, so the help lists what the parser accepts. Parsing settles help,
 * version and an intent first, each returning early; the background, demo and motion feed options
 * are read just for a normal start.
 */
#include "app/shell/LaunchOptions.h"

#include "platform/motion/UdpMotionSource.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace stelvane {

namespace {

// With its single dash, QCommandLineParser would read this as a run of one-letter options, so
// parseLaunchOptions takes it out beforehand.
const QString screenshotsArgument = QStringLiteral("-screenshots");
const QString demoOption = QStringLiteral("demo");
const QString backgroundOption = QStringLiteral("background");
const QString intentOption = QStringLiteral("intent");

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Stelvane, a desk posture coach that reads head motion from a head tracker."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({demoOption,
        QStringLiteral("Play the bundled demo recording in a loop, as a connected headset, in a profile of its own.")});
    parser.addOption({backgroundOption,
        QStringLiteral("Start without opening any window, leaving a copy that already runs as it is.")});
    parser.addOption({intentOption,
        QStringLiteral("Ask the running Stelvane, started in the background when none runs, to start or stop "
                       "monitoring, take a break or tell today's score, and print its answer; exits 1 when it "
                       "refuses."),
        QStringLiteral("start|stop|break|score")});
    addMotionFeedOptions(parser);
}

// What each word of --intent asks of the running copy.
QString intentDescription(ShortcutIntent intent)
{
    switch (intent) {
    case ShortcutIntent::startMonitoring:
        return QStringLiteral("Start posture monitoring.");
    case ShortcutIntent::stopMonitoring:
        return QStringLiteral("Stop posture monitoring.");
    case ShortcutIntent::takeBreak:
        return QStringLiteral("Take a posture break.");
    case ShortcutIntent::todayScore:
        return QStringLiteral("Print today's posture score.");
    }
    return {};
}

QString usageOf(const QCommandLineParser& parser, const QString& programPath)
{
    // An empty program path, as from an empty argument list, gives no file name.
    QString name = QFileInfo(programPath).fileName();
    if (name.isEmpty()) {
        name = QStringLiteral("stelvane");
    }
    // Qt names the program only once an application object exists, and then by the path it was
    // started with; an intent is refused before there is one.
    QString text = parser.helpText();
    // Replaces the text up to the first line break, which is Qt's own usage line. Were there no
    // line break, indexOf would give -1, the length would become 0 and the line would be put in
    // front instead.
    text.replace(0, std::max<qsizetype>(0, text.indexOf(u'\n')), QStringLiteral("Usage: %1 [options]").arg(name));
    text += QStringLiteral("\nIntents, the words of --intent:\n");
    for (const ShortcutIntent intent : allCases<ShortcutIntent>()) {
        // Pads each word to five characters, the length of "start", so that the descriptions line
        // up after the shorter "stop".
        text += QStringLiteral("  %1  %2\n").arg(toRaw(intent).leftJustified(5), intentDescription(intent));
    }
    return text;
}

} // namespace

QString backgroundLaunchArgument()
{
    return QStringLiteral("--") + backgroundOption;
}

// Rebuilds just the demo and motion feed choices; the background, screenshots and intent options
// are not carried over. Defaults are left out, so a feed on the default UDP port gives an empty
// list, while the demo at double speed gives --demo --motion-replay-speed 2.
QStringList relaunchArguments(const LaunchOptions& options, const QString& workingFolder)
{
    const MotionFeedChoice& feed = options.motionFeed;
    QStringList arguments;
    if (feed.kind == MotionFeedChoice::Kind::udp) {
        if (feed.udpPort != UdpMotionSource::defaultPort) {
            arguments << QStringLiteral("--motion-udp") << QString::number(feed.udpPort);
        }
        return arguments;
    }
    // The demo names its own recording, and loops it.
    if (options.demo) {
        arguments << QStringLiteral("--") + demoOption;
    } else {
        // Made absolute against the given folder, so the recording is still found when the new
        // process starts in another one.
        arguments << QStringLiteral("--motion-replay") << QDir(workingFolder).absoluteFilePath(feed.replayPath);
    }
    if (feed.replaySpeed != 1.0) {
        // The shortest form that reads back as the same number, so the speed does not drift from
        // one relaunch to the next.
        arguments << QStringLiteral("--motion-replay-speed")
                  << QString::number(feed.replaySpeed, 'g', QLocale::FloatingPointShortest);
    }
    if (feed.replayLoop && !options.demo) {
        arguments << QStringLiteral("--motion-replay-loop");
    }
    return arguments;
}

QString launchUsage(const QString& programPath)
{
    QCommandLineParser parser;
    describe(parser);
    return usageOf(parser, programPath);
}

std::expected<LaunchOptions, LaunchOptionsError> parseLaunchOptions(
    const QStringList& arguments, const QString& demoRecording)
{
    LaunchOptions options;
    QStringList remaining;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        // The first argument is the program's path and is kept whatever it says.
        if (index > 0 && arguments[index] == screenshotsArgument) {
            options.screenshots = true;
        } else {
            remaining.append(arguments[index]);
        }
    }

    QCommandLineParser parser;
    describe(parser);
    // Searched by hand because the failure needs the flag even when parsing itself fails and the
    // parser's answers cannot be relied on. The program path is skipped; the min keeps the slice
    // valid for an empty list.
    const bool forIntent = std::ranges::any_of(remaining.sliced(std::min<qsizetype>(1, remaining.size())),
        [](const QString& argument) { return argument == u"--intent" || argument.startsWith(u"--intent="); });
    const auto failure = [&parser, &arguments, forIntent](const QString& message) {
        return std::unexpected(LaunchOptionsError{message, usageOf(parser, arguments.value(0)), forIntent});
    };
    // parse reports its errors and returns, whereas process would print them and end the program
    // itself.
    if (!parser.parse(remaining)) {
        return failure(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return failure(QStringLiteral("Unexpected argument \"%1\".").arg(parser.positionalArguments().constFirst()));
    }
    // Checked ahead of the intent and feed rules, so --help --demo --motion-udp shows the help
    // instead of an error about the feeds. Unknown options and stray arguments have already failed
    // above.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        options.action = LaunchOptions::Action::showHelp;
        return options;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        options.action = LaunchOptions::Action::showVersion;
        return options;
    }
    if (parser.isSet(intentOption)) {
        // An intent runs in the copy that is already there; options for this process mean nothing.
        if (parser.optionNames().size() != 1 || options.screenshots) {
            return failure(QStringLiteral("--intent takes no other option."));
        }
        options.intent = fromRaw<ShortcutIntent>(parser.value(intentOption));
        // A word that names no intent leaves this empty, and the message quotes the word as typed.
        if (!options.intent) {
            return failure(QStringLiteral("Unknown intent \"%1\"; use start, stop, break or score.")
                    .arg(parser.value(intentOption)));
        }
        options.action = LaunchOptions::Action::runIntent;
        return options;
    }
    options.background = parser.isSet(backgroundOption);
    options.demo = parser.isSet(demoOption);
    MotionFeedChoice fallback = MotionFeedChoice::udp(UdpMotionSource::defaultPort);
    if (options.demo) {
        // The demo supplies the feed itself, so naming another one contradicts it. The replay
        // speed is not refused here and can go with the demo.
        if (parser.isSet(QStringLiteral("motion-replay")) || parser.isSet(QStringLiteral("motion-udp"))) {
            return failure(
                QStringLiteral("--demo plays its own recording; leave out --motion-replay and --motion-udp."));
        }
        // The demo becomes the fallback feed: its recording replayed in a loop, in place of UDP on
        // the default port.
        fallback.kind = MotionFeedChoice::Kind::replay;
        fallback.replayPath = demoRecording;
        fallback.replayLoop = true;
    }
    auto feed = motionFeedChoice(parser, fallback);
    if (!feed) {
        // An error from the feed options gets the same usage text and intent flag as the other
        // failures.
        return failure(feed.error());
    }
    options.motionFeed = *feed;
    return options;
}

} // namespace stelvane
