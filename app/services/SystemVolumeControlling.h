#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QObject;

namespace stelvane {

// An output device as the sound server numbers it now; the number may change when the device
// comes back, its UID does not.
using AudioDeviceId = std::uint32_t;

// The loudest level desktop volume controls offer (150 %). The server takes far more (about
// 32,768 times the normal volume), so a level from anywhere but a read of the device itself is
// capped here.
inline constexpr float volumeUiMaximum = 1.5F;

struct DeviceVolume {
    AudioDeviceId device = 0;
    float volume = 0.0F;

    friend bool operator==(const DeviceVolume&, const DeviceVolume&) = default;
};

// Reads and writes the volume of output devices. Volumes run from 0 (silent) over 1 (normal)
// up to the sound server's own maximum, so a boosted output reads above 1. Reads and writes
// share that range: a level read back can always be written back unchanged. Written levels
// are clamped to it and a level that is not a finite number is refused.
// Used on the main thread only. Every call runs in one queue, in call order: the asynchronous
// operations answer later, on the main thread, and not at all once `context` is gone (a null
// context means no guard); the synchronous ones wait behind every call made before them, for a
// bounded time only, so an unresponsive sound server cannot hang the caller.
class SystemVolumeControlling {
public:
    template <class T>
    using Reply = std::function<void(T)>;

    virtual ~SystemVolumeControlling() = default;

    // The default output device, when its volume exists and can be set.
    virtual void dimmableOutputDevice(QObject* context, Reply<std::optional<AudioDeviceId>> reply) = 0;
    virtual void deviceUID(AudioDeviceId device, QObject* context, Reply<std::optional<QString>> reply) = 0;
    virtual void device(const QString& uid, QObject* context, Reply<std::optional<AudioDeviceId>> reply) = 0;
    virtual void volume(AudioDeviceId device, QObject* context, Reply<std::optional<float>> reply) = 0;
    // A plain write, without asking first whether the volume can be set.
    virtual void setVolume(AudioDeviceId device, float level, QObject* context, Reply<bool> reply) = 0;

    // True when the volume can be set and was written in time.
    virtual bool setVolumeSync(AudioDeviceId device, float level) = 0;
    virtual std::optional<DeviceVolume> deviceVolumeSync(const QString& uid) = 0;
};

} // namespace stelvane
