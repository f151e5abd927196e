#pragma once

#include "app/foundation/Scheduler.h"
#include "app/services/AudioFeedbackProviding.h"
#include "app/services/ToneOutput.h"
#include "app/services/VolumeDimming.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace stelvane {

// Plays the synthesised cues through a ToneOutput, optionally dipping the system volume around
// them. Each sound is rendered once and cached until stop(). The output is started for a cue
// and stopped again a quarter second after the last queued cue has played, so the sound
// device is held only around cues. Starts the dimmer's recovery of levels an earlier run left
// lowered when constructed.
class AudioFeedback final : public QObject, public AudioFeedbackProviding {
    Q_OBJECT

public:
    // Makes a prepared output; none when no output can be made at all.
    using OutputFactory = std::function<std::unique_ptr<ToneOutput>()>;

    // How long the output stays started after the queued audio has played.
    static constexpr std::chrono::milliseconds stopDelay{250};

    AudioFeedback(Scheduler& scheduler, std::unique_ptr<VolumeDimming> dimmer, OutputFactory makeOutput,
        QObject* parent = nullptr);
    ~AudioFeedback() override;

    void prepareEngine() override;
    void play(BeepSound sound, double volume, bool ducking) override;
    void stop() override;

private:
    std::shared_ptr<const ToneBuffer> buffer(BeepSound sound);
    void stopOutput();

    std::unique_ptr<VolumeDimming> m_dimmer;
    std::unique_ptr<ToneOutput> m_output;
    TaskHandle m_stopWatchdog;
    std::map<BeepSound, std::shared_ptr<const ToneBuffer>> m_bufferCache;
    // When everything queued on the output will have played, on the continuous clock.
    std::chrono::nanoseconds m_queuedUntil{0};
    Scheduler& m_scheduler;
    OutputFactory m_makeOutput;
};

} // namespace stelvane
