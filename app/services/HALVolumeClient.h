#pragma once

#include "app/services/OutputVolumeBackend.h"
#include "app/services/SerialQueue.h"
#include "app/services/SystemVolumeControlling.h"

#include <QObject>

#include <chrono>

namespace stelvane {

// SystemVolumeControlling over a sound-server backend. Every backend call runs on one worker
// thread, in call order; answers come back to the main thread. The synchronous calls (used
// at shutdown) give up after `syncWaitLimit`, and a call that has not started by then never
// runs. `backend` must outlive the client.
class HALVolumeClient final : public SystemVolumeControlling {
public:
    static constexpr std::chrono::milliseconds defaultSyncWaitLimit{2000};

    explicit HALVolumeClient(
        OutputVolumeBackend& backend, std::chrono::milliseconds syncWaitLimit = defaultSyncWaitLimit);
    ~HALVolumeClient() override;

    HALVolumeClient(const HALVolumeClient&) = delete;
    HALVolumeClient& operator=(const HALVolumeClient&) = delete;

    void dimmableOutputDevice(QObject* context, Reply<std::optional<AudioDeviceId>> reply) override;
    void deviceUID(AudioDeviceId device, QObject* context, Reply<std::optional<QString>> reply) override;
    void device(const QString& uid, QObject* context, Reply<std::optional<AudioDeviceId>> reply) override;
    void volume(AudioDeviceId device, QObject* context, Reply<std::optional<float>> reply) override;
    void setVolume(AudioDeviceId device, float level, QObject* context, Reply<bool> reply) override;

    bool setVolumeSync(AudioDeviceId device, float level) override;
    std::optional<DeviceVolume> deviceVolumeSync(const QString& uid) override;

    // The level a write sets: clamped to 0...maximum, none when it is not a finite number.
    static std::optional<float> writableLevel(float level, float maximum);

private:
    template <class T>
    void run(QObject* context, Reply<T> reply, std::function<T()> query);

    OutputVolumeBackend& m_backend;
    std::chrono::milliseconds m_syncWaitLimit;
    QObject m_replies; // answers are posted here; it outlives the worker
    SerialQueue m_queue;
};

} // namespace stelvane
