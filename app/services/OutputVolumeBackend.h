#pragma once

#include "app/services/SystemVolumeControlling.h"

namespace stelvane {

// The sound server as the volume client sees it: plain blocking calls, made on the client's
// worker thread only, one at a time. Each call returns within the implementation's own time
// limit and gives none or false when the server is absent, refuses or is too slow.
class OutputVolumeBackend {
public:
    virtual ~OutputVolumeBackend() = default;

    virtual std::optional<AudioDeviceId> defaultOutputDevice() = 0;
    virtual std::optional<QString> deviceUID(AudioDeviceId device) = 0;
    virtual std::optional<AudioDeviceId> device(const QString& uid) = 0;
    // The highest level the server takes, 1 being the normal volume. Reads never exceed it.
    virtual float maximumVolume() const = 0;
    // The loudest channel, 1 being the normal volume; above 1 on a boosted output.
    virtual std::optional<float> volume(AudioDeviceId device) = 0;
    virtual bool isVolumeSettable(AudioDeviceId device) = 0;
    // `level` is finite, from 0 to maximumVolume(); the balance between the channels is kept.
    virtual bool setVolume(AudioDeviceId device, float level) = 0;
};

} // namespace stelvane
