#pragma once

#include "app/services/MotionAvailability.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace stelvane {

// Where head motion comes from on this machine, so the screens can say how to get it flowing:
// the headset's own sensors, a head tracker sending poses to a UDP port on this computer, or a
// recording played back.
struct HeadMotionOrigin {
    enum class Kind { headset, tracker, recording };

    Kind kind = Kind::headset;
    // The port on 127.0.0.1 a tracker sends to.
    quint16 port = 0;
    // The recording's file name, without its folder.
    QString recordingName;

    static HeadMotionOrigin tracker(quint16 port) { return {.kind = Kind::tracker, .port = port, .recordingName = {}}; }
    static HeadMotionOrigin recording(QString name)
    {
        return {.kind = Kind::recording, .port = 0, .recordingName = std::move(name)};
    }

    // The name shown for the headset: "Head tracker on 127.0.0.1:4242", the recording's file
    // name, or "Headset".
    QString deviceName() const;
    // One sentence on how motion reaches the app, for a screen that has none yet.
    QString connectHint() const;
    // Why motion cannot run at all, when the source reports itself unavailable.
    QString unavailableReason() const;
    // The same cause in a few words for the log, named as the headline names it: "the
    // head-tracker port 127.0.0.1:4242 is in use", "the recording desk.txt can't be read".
    QString unavailableCause() const;

    // Every screen that explains missing motion asks these, so they all say the same. A
    // headset's own sensors give nothing: each screen has its own words for them.
    //
    // What sends the motion, inside a sentence: "the head tracker on 127.0.0.1:4242", "the
    // recording desk.txt".
    std::optional<QString> sourcePhrase() const;
    // Why no motion comes: unavailableReason() while the source cannot be used at all
    // (`availability` unsupported: a port another program holds, a recording that can't be
    // read), else connectHint().
    std::optional<QString> missingMotionText(MotionAvailability availability) const;
    // A headline for the same: "Head tracker not connected", "Tracker port in use", "Recording
    // has ended", "Recording can't be read".
    std::optional<QString> missingMotionTitle(MotionAvailability availability) const;

    friend bool operator==(const HeadMotionOrigin&, const HeadMotionOrigin&) = default;
};

} // namespace stelvane
