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
    // At the end of the recording, play it again from the top.
    bool replayLoop = false;

    // The head-tracker listener on `port`.
    static MotionFeedChoice udp(quint16 port);
};

// --motion-replay FILE, --motion-replay-speed FACTOR, --motion-replay-loop and --motion-udp PORT.
void addMotionFeedOptions(QCommandLineParser& parser);
// The choice the parsed command line makes; `fallback` when it names no feed, with the replay
// options applied when that is a replay. An error text for conflicting or malformed values.
std::expected<MotionFeedChoice, QString> motionFeedChoice(
    const QCommandLineParser& parser, const MotionFeedChoice& fallback);
std::unique_ptr<HeadphoneMotionService> makeMotionFeed(const MotionFeedChoice& choice);

} // namespace stelvane
