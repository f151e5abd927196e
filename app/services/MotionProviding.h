#pragma once

#include "app/model/PitchSample.h"
#include "app/services/HeadMotionOrigin.h"
#include "app/services/MotionAvailability.h"
#include "app/services/SampleStream.h"

#include <QObject>

#include <memory>
#include <optional>

namespace stelvane {

// Head motion as the session engine and the screens see it. Confined to the main thread; the
// NOTIFY signals fire only on a real change.
//
// Running is reference-counted: every successful start() is paired with exactly one stop(),
// and a refused start() is not paired. Streams from samples() are independent of the claims:
// they stay open and silent while motion is stopped.
class MotionProviding : public QObject {
    Q_OBJECT
    Q_PROPERTY(stelvane::MotionAvailability availability READ availability NOTIFY availabilityChanged)
    Q_PROPERTY(std::optional<stelvane::PitchSample> latestSample READ latestSample NOTIFY latestSampleChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)

public:
    using QObject::QObject;

    virtual MotionAvailability availability() const = 0;
    // The newest sample while running; absent before the first one, after the last claim is
    // released and after a headset disconnect.
    virtual std::optional<PitchSample> latestSample() const = 0;
    virtual bool isRunning() const = 0;
    // A headset (or what stands for one) has announced itself and not left since, whether or
    // not motion runs.
    virtual bool isDeviceConnected() const = 0;
    // What the motion comes from, for the texts that tell the user how to get it flowing.
    virtual HeadMotionOrigin origin() const = 0;
    // Claims motion. False when motion cannot run; `availability` then says why and no claim
    // is held.
    [[nodiscard]] virtual bool start() = 0;
    // Releases one claim; without a claim it does nothing.
    virtual void stop() = 0;
    // A new stream that receives every sample from now on (pitch positive when looking down).
    virtual std::unique_ptr<SampleStream> samples() = 0;
    // Re-reads the platform state while motion is not running, and asks a source that cannot
    // be used now to try again at once (a change it finds comes as availabilityChanged).
    virtual void refreshAvailability() = 0;

Q_SIGNALS:
    void availabilityChanged();
    void latestSampleChanged();
    void isRunningChanged();
    void isDeviceConnectedChanged();
};

} // namespace stelvane
