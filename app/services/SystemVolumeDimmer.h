#pragma once

#include "app/foundation/Async.h"
#include "app/foundation/Date.h"
#include "app/services/SystemVolumeControlling.h"
#include "app/services/VolumeDimming.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace stelvane {

class Defaults;
class Scheduler;

// Dips the default output device's volume to `dipFactor` of its level: a ramp down in
// `rampSteps` steps over `rampDuration`, a hold for the cue, and a ramp back up unless the
// user has moved the volume meanwhile. Before the first level it sets, it writes down (and
// syncs) one record in the defaults: the level the device must get back and the level the dip
// goes down to; every level of the dip lies between the two. The record goes once the level
// is back. So a crash never leaves the output quiet: records are replayed at the next launch,
// at the next dip and by restoreNow, and forgotten after a day. Devices without a UID are
// dipped but not recorded. No write goes above the higher of `volumeUiMaximum` and the
// highest level read for the dip or the record at hand, whatever a record says.
class SystemVolumeDimmer final : public QObject, public VolumeDimming {
    Q_OBJECT

public:
    static constexpr auto pendingRestoresKey = "audio.pendingVolumeRestores";

    // One device the dimmer has left lowered, as stored under pendingRestoresKey.
    struct PendingRestore {
        QString uid;
        float level = 0.0F; // the level to put back
        float leftAt = 0.0F; // the level the dip goes down to
        Date date; // when written

        friend bool operator==(const PendingRestore&, const PendingRestore&) = default;
    };

    SystemVolumeDimmer(SystemVolumeControlling& hal, Defaults& defaults, Scheduler& scheduler, float dipFactor = 0.35F,
        std::chrono::nanoseconds rampDuration = std::chrono::milliseconds(120), int rampSteps = 6,
        QObject* parent = nullptr);
    ~SystemVolumeDimmer() override;

    void dip(double seconds) override;
    void restoreNow() override;
    void recoverPendingRestores() override;

    // Whether the device stands where the dimmer may have left it: anywhere from the record's
    // dipped level to its level to restore (with a little slack for the server's rounding).
    static bool standsWhereLeft(const PendingRestore& record, float volume);
    // The highest level a write may set, given the highest level read for it.
    static float writeCeiling(float highestRead);

    // The stored records; none when the value is missing or cannot be read.
    std::vector<PendingRestore> loadPendingRestores() const;

private:
    struct RestoreTarget {
        AudioDeviceId device = 0;
        std::optional<QString> uid;
        float level = 0.0F;
    };

    Async<> performDip(double seconds, std::optional<RestoreTarget> previous);
    Async<> ramp(AudioDeviceId device, float from, float to, float highestRead);
    Async<> restore(RestoreTarget target);
    Async<> recoverPending();

    ReplyAwaiter<std::optional<AudioDeviceId>> dimmableOutputDevice();
    ReplyAwaiter<std::optional<QString>> deviceUID(AudioDeviceId device);
    ReplyAwaiter<std::optional<AudioDeviceId>> deviceFor(QString uid);
    ReplyAwaiter<std::optional<float>> volumeOf(AudioDeviceId device);
    // Capped at writeCeiling(highestRead).
    ReplyAwaiter<bool> setVolume(AudioDeviceId device, float level, float highestRead);

    void savePendingRestores(const std::vector<PendingRestore>& records);
    // Writes the record unless the same one is already stored.
    void recordPendingRestore(const std::optional<QString>& uid, float level, float leftAt);
    void removePendingRestore(const std::optional<QString>& uid);
    void removeRecordsEqualTo(const PendingRestore& record);
    void prunePendingRestores();

    const float m_dipFactor;
    const std::chrono::nanoseconds m_rampDuration;
    const int m_rampSteps;
    FlowHandle m_activeDip;
    std::optional<RestoreTarget> m_restoreTarget;
    SystemVolumeControlling& m_hal;
    Defaults& m_defaults;
    Scheduler& m_scheduler;
    // Last, so that running flows are destroyed before anything they use.
    FlowScope m_flows;
};

} // namespace stelvane
