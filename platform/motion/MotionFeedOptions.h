#pragma once

#include "app/services/HeadphoneMotionService.h"

#include <QString>

#include <expected>
#include <memory>

class QCommandLineParser;

namespace stelvane {

// Which head-motion feed a program runs: the head-tracker listener (the default) or the replay
// of a recorded file.
struct MotionFeedChoice {
    enum class Kind { udp, replay };

    Kind kind = Kind::udp;
    quint16 udpPort = 0;
    QString replayPath;
    double replaySpeed = 1.0;
};

// --motion-replay FILE, --motion-replay-speed FACTOR and --motion-udp PORT.
void addMotionFeedOptions(QCommandLineParser& parser);
// The choice the parsed command line makes; the listener on `defaultUdpPort` when it names
// none. An error text for conflicting or malformed values.
std::expected<MotionFeedChoice, QString> motionFeedChoice(const QCommandLineParser& parser, quint16 defaultUdpPort);
std::unique_ptr<HeadphoneMotionService> makeMotionFeed(const MotionFeedChoice& choice);

} // namespace stelvane
