#include "app/services/HeadMotionOrigin.h"

namespace stelvane {

namespace {

QString trackerAddress(quint16 port)
{
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

} // namespace

QString HeadMotionOrigin::deviceName() const
{
    switch (kind) {
    case Kind::tracker:
        return QStringLiteral("Head tracker on %1").arg(trackerAddress(port));
    case Kind::recording:
        return recordingName;
    case Kind::headset:
        break;
    }
    return {};
}

QString HeadMotionOrigin::connectHint() const
{
    switch (kind) {
    case Kind::tracker:
        return QStringLiteral("Start a head tracker that sends \u201CUDP over network\u201D poses to %1, or replay a "
                              "recording with --motion-replay.")
            .arg(trackerAddress(port));
    case Kind::recording:
        return QStringLiteral("The recording %1 has played to its end. Start Stelvane again to replay it.")
            .arg(recordingName);
    case Kind::headset:
        break;
    }
    return QStringLiteral("Put on your head-tracking headset and make sure it's this computer's audio output.");
}

QString HeadMotionOrigin::unavailableReason() const
{
    switch (kind) {
    case Kind::tracker:
        return QStringLiteral("Can't listen for a head tracker on %1. Is another program using the port?")
            .arg(trackerAddress(port));
    case Kind::recording:
        return QStringLiteral("The recording %1 can't be read.").arg(recordingName);
    case Kind::headset:
        break;
    }
    return QStringLiteral("Headset motion isn't supported on this computer.");
}

} // namespace stelvane
