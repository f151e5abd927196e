/*
 * Replaces a running session in view-model tests, so that they can choose what it reports without
 * a motion source. The getters read one State, set() swaps that State and tells the observers, and
 * the two commands only count their calls.
 */
#pragma once

#include "app/engine/SessionStatusProviding.h"

#include <QObject>

namespace stelvane::test {

// The live session as the tray and the Today screen read it, set field by field. `changed`
// stands for the session's change signals; `set` writes and signals in one step.
class FakeSessionStatus final : public QObject, public SessionStatusProviding {
    Q_OBJECT

public:
    // The defaults describe an idle session without headset or device, at the 5.4 kg the load
    // tests take as neutral, so a test names only the fields it cares about.
    struct State {
        bool isMonitoring = false;
        std::optional<SessionPauseReason> pauseReason = std::nullopt;
        PostureState postureState = PostureState::good;
        double currentPitchDelta = 0.0;
        bool headphonesConnected = false;
        HeadMotionOrigin motionOrigin = {};
        MotionAvailability motionAvailability = MotionAvailability::noDevice;
        std::optional<double> goodPostureRatio = std::nullopt;
        double currentNeckLoadKg = 5.4;
        double peakNeckLoadKg = 5.4;
    };

    bool isMonitoring() const override { return state.isMonitoring; }
    std::optional<SessionPauseReason> pauseReason() const override { return state.pauseReason; }
    PostureState postureState() const override { return state.postureState; }
    double currentPitchDelta() const override { return state.currentPitchDelta; }
    bool headphonesConnected() const override { return state.headphonesConnected; }
    HeadMotionOrigin motionOrigin() const override { return state.motionOrigin; }
    MotionAvailability motionAvailability() const override { return state.motionAvailability; }
    std::optional<double> goodPostureRatio() const override { return state.goodPostureRatio; }
    double currentNeckLoadKg() const override { return state.currentNeckLoadKg; }
    double peakNeckLoadKg() const override { return state.peakNeckLoadKg; }
    // Leaves isMonitoring as it was; a test that needs a running session sets that itself.
    void startMonitoring() override { ++monitoringStarts; }
    void applyScreenshotState() override { ++screenshotStates; }
    void observeStatus(QObject* context, std::function<void()> changed) override
    {
        // With context as the receiver, Qt drops the connection when context is destroyed, so the
        // callback can't run after that.
        connect(this, &FakeSessionStatus::statusChanged, context, std::move(changed));
    }

    void set(const State& next)
    {
        // Written before the signal, because a directly connected callback may read the getters at
        // once. The signal goes out even if nothing differs.
        state = next;
        Q_EMIT statusChanged();
    }

    State state;
    int monitoringStarts = 0;
    int screenshotStates = 0;

Q_SIGNALS:
    void statusChanged();
};

} // namespace stelvane::test
