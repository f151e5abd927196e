/*
 * Plays cues on an output that is made on first need, started per cue and stopped by a delayed
 * task. Each accepted cue extends m_queuedUntil and replaces that task, so the output stops only
 * after the last one.
 */
#include "app/services/AudioFeedback.h"

#include "app/foundation/Logging.h"
#include "app/foundation/Rounding.h"

#include <algorithm>

namespace stelvane {
namespace {

std::chrono::nanoseconds toneLength(BeepSound sound)
{
    // A fixed tone of a few hundred milliseconds.
    return nanosecondsFromSeconds(ToneSpec::forSound(sound).totalDuration()).value_or(std::chrono::nanoseconds::zero());
}

} // namespace

AudioFeedback::AudioFeedback(
    Scheduler& scheduler, std::unique_ptr<VolumeDimming> dimmer, OutputFactory makeOutput, QObject* parent)
    : QObject(parent)
    , m_dimmer(std::move(dimmer))
    , m_scheduler(scheduler)
    , m_makeOutput(std::move(makeOutput))
{
    m_dimmer->recoverPendingRestores();
}

AudioFeedback::~AudioFeedback()
{
    m_stopWatchdog.cancel();
}

void AudioFeedback::prepareEngine()
{
    // A factory that returned nothing leaves m_output null, so the next cue tries again.
    if (m_output || !m_makeOutput) {
        return;
    }
    m_output = m_makeOutput();
}

void AudioFeedback::play(BeepSound sound, double volume, bool ducking)
{
    prepareEngine();
    if (!m_output) {
        return;
    }
    // Rendering needs the output's sample rate, so the output must exist by now.
    const auto tone = buffer(sound);
    if (!tone) {
        return;
    }
    // The earlier cue's stop would cut this one off. Cues dropped above leave it in place.
    m_stopWatchdog.cancel();
    m_output->setVolume(unitLevel(volume));
    if (!m_output->isRunning()) {
        // A stopped output has nothing queued, so an old end time must not delay this cue.
        m_queuedUntil = std::chrono::nanoseconds::zero();
        if (!m_output->start()) {
            qCDebug(lcAudio) << "Cue dropped: no audio output";
            return;
        }
    }

    // A cue queued behind one still playing sounds only when that one ends: the dip and the
    // stop must cover it where it really plays, not where it was asked for.
    const auto now = m_scheduler.continuousNow();
    // With 0.3 s tones, a cue asked for at 10.1 s while another plays until 10.3 s ends at 10.6 s:
    // the dip lasts 0.5 s and the stop comes at 10.85 s.
    m_queuedUntil = std::max(now, m_queuedUntil) + toneLength(sound);
    const auto untilSilent = m_queuedUntil - now;
    if (ducking) {
        m_dimmer->dip(std::chrono::duration<double>(untilSilent).count());
    }
    m_output->schedule(tone);
    m_output->play();
    m_stopWatchdog = m_scheduler.schedule(untilSilent + stopDelay, this, [this] {
        m_stopWatchdog = {};
        stopOutput();
    });
}

void AudioFeedback::stop()
{
    m_stopWatchdog.cancel();
    m_stopWatchdog = {};
    m_dimmer->restoreNow();
    stopOutput();
    m_output.reset();
    // The cache is keyed by sound alone, while its buffers fit the released output's sample rate.
    m_bufferCache.clear();
}

std::shared_ptr<const ToneBuffer> AudioFeedback::buffer(BeepSound sound)
{
    if (const auto cached = m_bufferCache.find(sound); cached != m_bufferCache.end()) {
        return cached->second;
    }
    auto rendered = makeToneBuffer(ToneSpec::forSound(sound), m_output->sampleRate());
    // A failed rendering is not cached, so the next cue tries again.
    if (!rendered) {
        return nullptr;
    }
    auto shared = std::make_shared<const ToneBuffer>(std::move(*rendered));
    m_bufferCache.emplace(sound, shared);
    return shared;
}

void AudioFeedback::stopOutput()
{
    // stop() may come before any output was made.
    if (m_output) {
        m_output->stopPlayback();
        m_output->stop();
    }
    m_queuedUntil = std::chrono::nanoseconds::zero();
}

} // namespace stelvane
