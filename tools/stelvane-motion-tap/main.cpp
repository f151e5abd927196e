// Prints the head-motion samples the app would receive, so a person can check a tracker or a
// recording before a session:
//   stelvane-motion-tap                        listen for a head tracker on 127.0.0.1:4242
//   stelvane-motion-tap --motion-udp 5555      ... on another port
//   stelvane-motion-tap --motion-replay FILE   play a recording (ends with it)
// Angles are shown in degrees, with the pitch positive when the head looks down.

#include "app/foundation/RawEnum.h"
#include "app/services/MotionManager.h"
#include "platform/motion/MotionFeedOptions.h"
#include "platform/motion/UdpMotionSource.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <numbers>

namespace {

using namespace stelvane;

void printLine(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

QString describe(const PitchSample& sample)
{
    constexpr double degrees = 180.0 / std::numbers::pi;
    // asprintf ignores the locale, so the output reads the same everywhere.
    return QString::asprintf("t=%.3f pitch=%+.2f yaw=%+.2f roll=%+.2f gravity=(%+.3f, %+.3f, %+.3f)", sample.timestamp,
        sample.pitch * degrees, sample.yaw * degrees, sample.roll * degrees, sample.gravityX, sample.gravityY,
        sample.gravityZ);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stelvane-motion-tap"));
    // The tap reports availability itself; warnings still come through.
    QLoggingCategory::setFilterRules(QStringLiteral("global.orrowin.stelvane.mac.motion.info=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the head-motion samples the app receives (angles in degrees, pitch positive looking down)."));
    parser.addHelpOption();
    addMotionFeedOptions(parser);
    const QCommandLineOption countOption(
        QStringLiteral("count"), QStringLiteral("Stop after <n> samples."), QStringLiteral("n"));
    parser.addOption(countOption);
    parser.process(app);

    const auto choice = motionFeedChoice(parser, MotionFeedChoice::udp(UdpMotionSource::defaultPort));
    if (!choice) {
        printLine(stderr, choice.error());
        return 2;
    }
    long long limit = 0;
    if (parser.isSet(countOption)) {
        bool ok = false;
        limit = parser.value(countOption).toLongLong(&ok);
        if (!ok || limit <= 0) {
            printLine(stderr, QStringLiteral("--count needs a whole number above 0."));
            return 2;
        }
    }

    MotionManager motion(makeMotionFeed(*choice));
    const bool replaying = choice->kind == MotionFeedChoice::Kind::replay;
    bool seenSample = false;
    long long printed = 0;

    QObject::connect(&motion, &MotionProviding::availabilityChanged, &app, [&] {
        printLine(stderr, QStringLiteral("motion: ") + toRaw(motion.availability()));
        // A recording disconnects when it has played out.
        if (replaying && seenSample && motion.availability() == MotionAvailability::noDevice) {
            QCoreApplication::quit();
        }
    });
    const auto stream = motion.samples();
    stream->setHandler([&](const PitchSample& sample) {
        seenSample = true;
        printLine(stdout, describe(sample));
        if (++printed == limit) {
            QCoreApplication::quit();
        }
    });

    if (!motion.start()) {
        printLine(stderr, QStringLiteral("Head motion cannot run here: ") + toRaw(motion.availability()));
        return 1;
    }
    const int status = QCoreApplication::exec();
    motion.stop();
    return status;
}
