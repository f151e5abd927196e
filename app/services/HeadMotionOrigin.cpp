/*
 * Builds the user-facing and log texts about a motion source from its kind plus the port or
 * recording name. Each switch returns from the tracker and recording cases and lets the headset
 * break out to the return below it. The missingMotion methods choose between the "cannot be used"
 * and "not flowing yet" wordings by availability. Nothing is stored, so the texts follow the
 * fields at the time of the call.
 */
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
    // There is no default case, so compilers that check enum switches can point out a newly added
    // kind here and in the methods below.
    switch (kind) {
    case Kind::tracker:
        return QStringLiteral("Head tracker on %1").arg(trackerAddress(port));
    case Kind::recording:
        return recordingName;
    case Kind::headset:
        break;
    }
    // A headset has no name of its own here; MotionHeadsetMonitor takes the empty string as "no
    // name".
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
        // The name goes in through a single arg() call, so a file name that itself contains "%1"
        // is shown unaltered.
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

QString HeadMotionOrigin::unavailableCause() const
{
    // These are lower-case fragments without a full stop, because MotionManager appends them to
    // "Motion can't start:" in its log line.
    switch (kind) {
    case Kind::tracker:
        return QStringLiteral("the head-tracker port %1 is in use").arg(trackerAddress(port));
    case Kind::recording:
        return QStringLiteral("the recording %1 can't be read").arg(recordingName);
    case Kind::headset:
        break;
    }
    return QStringLiteral("this machine has no head-motion source");
}

std::optional<QString> HeadMotionOrigin::sourcePhrase() const
{
    switch (kind) {
    case Kind::tracker:
        return QStringLiteral("the head tracker on %1").arg(trackerAddress(port));
    case Kind::recording:
        return QStringLiteral("the recording %1").arg(recordingName);
    case Kind::headset:
        break;
    }
    return std::nullopt;
}

std::optional<QString> HeadMotionOrigin::missingMotionText(MotionAvailability availability) const
{
    if (kind == Kind::headset) {
        return std::nullopt;
    }
    // Only unsupported selects the reason; the other availabilities, permissionDenied included,
    // get the hint. A tracker with noDevice is thus told where to send its poses.
    return availability == MotionAvailability::unsupported ? unavailableReason() : connectHint();
}

std::optional<QString> HeadMotionOrigin::missingMotionTitle(MotionAvailability availability) const
{
    // This is the same test as in missingMotionText, so headline and text describe the same
    // situation when given the same availability.
    const bool unusable = availability == MotionAvailability::unsupported;
    switch (kind) {
    case Kind::tracker:
        return unusable ? QStringLiteral("Tracker port in use") : QStringLiteral("Head tracker not connected");
    case Kind::recording:
        return unusable ? QStringLiteral("Recording can't be read") : QStringLiteral("Recording has ended");
    case Kind::headset:
        break;
    }
    return std::nullopt;
}

} // namespace stelvane
