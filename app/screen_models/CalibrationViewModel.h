#pragma once

#include "app/engine/PostureInput.h"
#include "app/foundation/Angles.h"
#include "app/foundation/Scheduler.h"
#include "app/model/GravityVector.h"
#include "app/model/PitchSample.h"
#include "app/model/PostureContext.h"
#include "app/screen_models/ScreenModel.h"
#include "app/services/HeadMotionOrigin.h"
#include "app/services/MotionAvailability.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace stelvane {

class MotionProviding;
class SampleStream;
class SessionCalibrating;
class SettingsStore;

// The model behind the calibration screen. It learns the neutral head position for sitting
// (upright) or lying down (reclined) from one second of samples taken while the user holds
// still, rejects captures that are too short or moving, and stores the result in the settings,
// where a running session picks it up at once. While the screen is open (begin to end) it holds
// one motion claim and one sample stream, shows the live pitch and the stored position the head
// is nearest, and marks the session as calibrating (no cues, no auto-start).
//
// Angles are radians, pitch positive when the head is down. The one-second window runs on the
// samples' own clock from the first captured sample; the 2.5 s fallback runs on the scheduler.
// Live samples may arrive at a few hundred a second: a burst gives one changed(), on the next
// turn of the event loop. Main thread only; the services must outlive the model.
class CalibrationViewModel final : public ScreenModel {
    Q_OBJECT

public:
    enum class Phase { idle, capturing, success };

    struct Services {
        MotionProviding& motion;
        SettingsStore& settings;
        SessionCalibrating& session;
        // The fallback timer, and the first calibration date.
        Scheduler& scheduler;
    };

    // Sample time a capture covers from its first sample, in seconds.
    static constexpr double captureWindow = 1.0;
    // Wall time after which a capture ends with whatever it got.
    static constexpr std::chrono::nanoseconds captureFallback = std::chrono::milliseconds(2500);
    static constexpr std::size_t minimumSamples = 10;
    // The most the pitch, or any gravity vector, may stray during a capture.
    static constexpr double stillnessLimit = radiansFromDegrees(4.0);

    static const QString notEnoughMotionMessage;
    static const QString movedMessage;
    static const QString reclinedNeedsGravityMessage;
    static const QString wornHeadsetGuidance;
    static const QString connectHeadsetGuidance;
    static const QString permissionGuidance;
    // The two guidances for where head motion comes from: while the headset is there but sends
    // nothing yet, and while it is away or its source cannot be used (`availability`).
    static QString wornGuidance(const HeadMotionOrigin& origin);
    static QString connectGuidance(const HeadMotionOrigin& origin, MotionAvailability availability);
    // The failures that name where head motion comes from.
    static QString notEnoughMotion(const HeadMotionOrigin& origin);
    static QString reclinedNeedsGravity(const HeadMotionOrigin& origin);

    explicit CalibrationViewModel(Services services, QObject* parent = nullptr);
    ~CalibrationViewModel() override;

    // The screen appeared. A screen opened afresh starts idle, with no failure message and no
    // capture in hand; a second call while open only re-reads the motion state.
    void begin();
    // The screen went away: the stream, the claim and the calibrating mark are released and a
    // running capture ends unstored. Without begin it does nothing.
    void end();
    // Starts a capture for `target` unless one runs or motion is not available.
    void startCapture(PostureContext target);
    // Abandons a capture, or leaves success, for idle. The failure message stays.
    void resetCapture();
    // "Try Again" while motion cannot be used: the source re-reads its state (and tries again
    // if it cannot be used) and the model takes its availability. An open screen without a
    // motion claim claims again, so motion that became usable meanwhile also brings samples; it
    // does the same whenever the source's availability changes while the screen is open.
    void refreshAvailability();

    Phase phase() const { return m_phase; }
    PostureContext captureTarget() const { return m_captureTarget; }
    std::optional<double> currentPitch() const { return m_currentPitch; }
    std::optional<GravityVector> currentGravity() const { return m_currentGravity; }
    const std::optional<QString>& failureMessage() const { return m_failureMessage; }
    // The motion source's availability as last seen: at begin, with each sample and, while
    // open, with each change.
    MotionAvailability availability() const { return m_availability; }
    // The stored position the live head is in: the nearer usable calibrated direction within
    // 60 degrees (a tie goes upright), else uncalibrated.
    PostureContext detectedContext() const { return m_detectedContext; }
    // Why calibration cannot run yet; none while motion is available.
    const std::optional<QString>& guidanceText() const { return m_guidanceText; }
    // The usable stored calibration; a change of it notifies.
    const PostureCalibration& calibration() const { return m_calibration; }
    bool holdsMotion() const { return m_holdsMotion; }

    // The first failure of a capture, or none when it can be stored.
    static std::optional<QString> validateCapture(
        std::span<const double> pitches, std::span<const GravityVector> gravities, const HeadMotionOrigin& origin = {});
    // The unit mean direction; none for no vectors or a mean without a direction.
    static std::optional<GravityVector> averageGravity(std::span<const GravityVector> gravities);

protected:
    void refresh() override;

private:
    bool isOpen() const { return m_stream != nullptr; }
    void handleSample(const PitchSample& sample);
    void scheduleTimeout();
    void cancelTimeout();
    void finishCapture();
    Phase storePitchOnlyCalibration();
    void failCapture(const QString& message);
    void clearBuffers();
    // Copies the settings, changes the copy, stamps the first calibration date, stores it whole
    // and lets a running session use it.
    template <typename Change>
    void storeCalibration(Change change);
    void followSettings();
    // Takes the source's availability while open, claiming motion when begin could not.
    void followAvailability();
    // Re-derives detectedContext and guidanceText.
    void rederive();

    MotionProviding& m_motion;
    SettingsStore& m_settings;
    SessionCalibrating& m_session;
    Scheduler& m_scheduler;

    Phase m_phase = Phase::idle;
    PostureContext m_captureTarget = PostureContext::upright;
    std::optional<double> m_currentPitch;
    std::optional<GravityVector> m_currentGravity;
    std::optional<QString> m_failureMessage;
    MotionAvailability m_availability = MotionAvailability::noDevice;
    PostureContext m_detectedContext = PostureContext::uncalibrated;
    std::optional<QString> m_guidanceText;

    // The stored calibration as the session reads it.
    PostureCalibration m_calibration;
    // Open while the screen is; dropping it takes it out of the motion fan-out.
    std::unique_ptr<SampleStream> m_stream;
    TaskHandle m_timeoutTask;
    std::vector<double> m_pitchBuffer;
    std::vector<GravityVector> m_gravityBuffer;
    std::optional<double> m_captureStart;
    bool m_capturing = false;
    bool m_holdsMotion = false;
};

} // namespace stelvane
