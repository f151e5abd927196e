#pragma once

#include "app/services/OutputVolumeBackend.h"

#include <chrono>

namespace stelvane {

class PulseConnection;

// Sinks and their volume for HALVolumeClient: a device is a sink index, its UID the sink
// name. The volume is the loudest channel over the normal volume, so a boosted sink reads above
// 1; writes take the same range, up to the server's maximum, and scale all channels so that
// the balance stays. Each call waits at most `answerLimit` for the server.
class PulseVolumeBackend final : public OutputVolumeBackend {
public:
    static constexpr std::chrono::milliseconds defaultAnswerLimit{1500};

    explicit PulseVolumeBackend(
        PulseConnection& connection, std::chrono::milliseconds answerLimit = defaultAnswerLimit);

    float maximumVolume() const override;
    std::optional<AudioDeviceId> defaultOutputDevice() override;
    std::optional<QString> deviceUID(AudioDeviceId device) override;
    std::optional<AudioDeviceId> device(const QString& uid) override;
    std::optional<float> volume(AudioDeviceId device) override;
    bool isVolumeSettable(AudioDeviceId device) override;
    bool setVolume(AudioDeviceId device, float level) override;

private:
    PulseConnection& m_connection;
    std::chrono::milliseconds m_answerLimit;
};

} // namespace stelvane
