#include "app/shell/LaunchOptions.h"

#include "platform/motion/UdpMotionSource.h"

#include <QCommandLineParser>

namespace stelvane {

namespace {

const QString screenshotsArgument = QStringLiteral("-screenshots");
const QString demoOption = QStringLiteral("demo");

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Stelvane, a posture coach for head-tracking headphones.\n"
                                                    "-screenshots shows demonstration values on the dashboard."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({demoOption,
        QStringLiteral("Play the bundled demo recording in a loop, as a connected headset named \"Demo feed\".")});
    addMotionFeedOptions(parser);
}

} // namespace

QString launchUsage()
{
    QCommandLineParser parser;
    describe(parser);
    return parser.helpText();
}

std::expected<LaunchOptions, LaunchOptionsError> parseLaunchOptions(
    const QStringList& arguments, const QString& demoRecording)
{
    LaunchOptions options;
    QStringList remaining;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        if (index > 0 && arguments[index] == screenshotsArgument) {
            options.screenshots = true;
        } else {
            remaining.append(arguments[index]);
        }
    }

    QCommandLineParser parser;
    describe(parser);
    const auto failure
        = [&parser](const QString& message) { return std::unexpected(LaunchOptionsError{message, parser.helpText()}); };
    if (!parser.parse(remaining)) {
        return failure(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return failure(QStringLiteral("Unexpected argument \"%1\".").arg(parser.positionalArguments().constFirst()));
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        options.action = LaunchOptions::Action::showHelp;
        return options;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        options.action = LaunchOptions::Action::showVersion;
        return options;
    }
    options.demo = parser.isSet(demoOption);
    MotionFeedChoice fallback = MotionFeedChoice::udp(UdpMotionSource::defaultPort);
    if (options.demo) {
        if (parser.isSet(QStringLiteral("motion-replay")) || parser.isSet(QStringLiteral("motion-udp"))) {
            return failure(
                QStringLiteral("--demo plays its own recording; leave out --motion-replay and --motion-udp."));
        }
        fallback.kind = MotionFeedChoice::Kind::replay;
        fallback.replayPath = demoRecording;
        fallback.replayLoop = true;
    }
    auto feed = motionFeedChoice(parser, fallback);
    if (!feed) {
        return failure(feed.error());
    }
    options.motionFeed = *feed;
    return options;
}

} // namespace stelvane
