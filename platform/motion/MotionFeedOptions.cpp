/*
 * Turns command-line options into a choice of motion source, and that choice into a feed.
 * addMotionFeedOptions() must run before the parser parses, because motionFeedChoice() asks for
 * the same option names. Options given by the user override the fallback, and a wrong or
 * contradictory one yields a message instead of a choice.
 */
#include "platform/motion/MotionFeedOptions.h"

#include "platform/motion/HeadMotionFeed.h"
#include "platform/motion/ReplayMotionSource.h"
#include "platform/motion/UdpMotionSource.h"

#include <QCommandLineParser>

#include <cmath>

namespace stelvane {

namespace {

const QString replayOption = QStringLiteral("motion-replay");
const QString replaySpeedOption = QStringLiteral("motion-replay-speed");
const QString replayLoopOption = QStringLiteral("motion-replay-loop");
const QString udpOption = QStringLiteral("motion-udp");

} // namespace

void addMotionFeedOptions(QCommandLineParser& parser)
{
    parser.addOption({replayOption, QStringLiteral("Replay head motion recorded in <file>."), QStringLiteral("file")});
    parser.addOption(
        {replaySpeedOption, QStringLiteral("Replay <factor> times faster than recorded."), QStringLiteral("factor")});
    parser.addOption({replayLoopOption, QStringLiteral("Replay the recording again from the top at its end.")});
    parser.addOption(
        {udpOption, QStringLiteral("Listen for a head tracker on 127.0.0.1 <port>."), QStringLiteral("port")});
}

MotionFeedChoice MotionFeedChoice::udp(quint16 port)
{
    // Only the port is set, so the default kind must not be replay if makeMotionFeed() is to
    // listen on it.
    MotionFeedChoice choice;
    choice.udpPort = port;
    return choice;
}

std::expected<MotionFeedChoice, QString> motionFeedChoice(
    const QCommandLineParser& parser, const MotionFeedChoice& fallback)
{
    MotionFeedChoice choice = fallback;
    if (parser.isSet(replayOption) && parser.isSet(udpOption)) {
        return std::unexpected(QStringLiteral("Choose either --motion-replay or --motion-udp, not both."));
    }
    if (parser.isSet(udpOption)) {
        bool ok = false;
        const uint port = parser.value(udpOption).toUInt(&ok);
        // Read as a wider type so that 65536 is seen and refused; narrowed to quint16 first, it
        // would wrap to 0.
        if (!ok || port == 0 || port > 65535) {
            return std::unexpected(QStringLiteral("--motion-udp needs a port from 1 to 65535."));
        }
        choice = MotionFeedChoice::udp(static_cast<quint16>(port));
    }
    if (parser.isSet(replayOption)) {
        // Starts afresh so that no speed or loop setting of the fallback carries over to this
        // recording.
        choice = MotionFeedChoice{};
        choice.kind = MotionFeedChoice::Kind::replay;
        choice.replayPath = parser.value(replayOption);
    }
    // Taken from the choice, not the option, so speed and loop also apply when the fallback is a
    // replay.
    const bool replays = choice.kind == MotionFeedChoice::Kind::replay;
    if (parser.isSet(replaySpeedOption)) {
        bool ok = false;
        choice.replaySpeed = parser.value(replaySpeedOption).toDouble(&ok);
        if (!ok || !std::isfinite(choice.replaySpeed) || choice.replaySpeed <= 0.0) {
            return std::unexpected(QStringLiteral("--motion-replay-speed needs a number above 0."));
        }
        if (!replays) {
            return std::unexpected(QStringLiteral("--motion-replay-speed applies only with --motion-replay."));
        }
    }
    if (parser.isSet(replayLoopOption)) {
        if (!replays) {
            return std::unexpected(QStringLiteral("--motion-replay-loop applies only with --motion-replay."));
        }
        choice.replayLoop = true;
    }
    return choice;
}

std::unique_ptr<HeadphoneMotionService> makeMotionFeed(const MotionFeedChoice& choice)
{
    if (choice.kind == MotionFeedChoice::Kind::replay) {
        return std::make_unique<HeadMotionFeed>(
            std::make_unique<ReplayMotionSource>(choice.replayPath, choice.replaySpeed, choice.replayLoop));
    }
    return std::make_unique<HeadMotionFeed>(std::make_unique<UdpMotionSource>(choice.udpPort));
}

} // namespace stelvane
