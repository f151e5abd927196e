#pragma once

#include "app/services/HeadphoneMotionService.h"
#include "app/services/MotionProviding.h"

#include <cstdint>
#include <memory>

namespace stelvane {

class SampleFanout;

// Head motion from a HeadphoneMotionService. Readings arrive on the service's worker thread,
// become samples with the pitch negated (looking down is positive) and go through the fan-out
// to every stream. The fan-out also keeps the newest sample and wakes the manager once per
// burst to copy it into `latestSample` while running, so a sample costs one hand-off per open
// stream and nothing more.
class MotionManager final : public MotionProviding, private HeadphoneMotionDelegate {
    Q_OBJECT

public:
    explicit MotionManager(std::unique_ptr<HeadphoneMotionService> service, QObject* parent = nullptr);
    ~MotionManager() override;

    MotionAvailability availability() const override { return m_availability; }
    std::optional<PitchSample> latestSample() const override { return m_latestSample; }
    bool isRunning() const override { return m_isRunning; }
    bool isDeviceConnected() const override { return m_isDeviceConnected; }
    HeadMotionOrigin origin() const override { return m_origin; }
    bool start() override;
    void stop() override;
    std::unique_ptr<SampleStream> samples() override;
    void refreshAvailability() override;

    // Converts one reading of the headphones into a sample (the pitch changes sign).
    static PitchSample sampleFromReading(const DeviceMotion& motion);

protected:
    bool event(QEvent* event) override;

private:
    static int latestSampleEventType();
    void headphoneDidConnect() override;
    void headphoneDidDisconnect() override;
    void headphoneAvailabilityDidChange() override;

    MotionAvailability derivedAvailability() const;
    void setAvailability(MotionAvailability availability);
    void setLatestSample(const std::optional<PitchSample>& sample);
    void setRunning(bool running);
    void setDeviceConnected(bool connected);
    void takeLatestSample();

    MotionAvailability m_availability = MotionAvailability::unsupported;
    std::optional<PitchSample> m_latestSample;
    bool m_isRunning = false;
    bool m_isDeviceConnected = false;
    std::unique_ptr<HeadphoneMotionService> m_service;
    HeadMotionOrigin m_origin;
    std::int64_t m_startCount = 0;
    std::shared_ptr<SampleFanout> m_fanout;
};

} // namespace stelvane
