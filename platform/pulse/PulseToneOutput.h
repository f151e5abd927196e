#pragma once

#include "app/services/ToneOutput.h"

#include <QByteArray>

#include <pulse/stream.h>

#include <vector>

namespace stelvane {

class PulseConnection;

// Plays cue buffers on the sound server's default sink through a playback stream on the
// shared connection: start() opens a stream, stop() lets the server play out what it holds
// and then closes it, so the sink is held only around cues. Without a ready connection start()
// fails and the cue is dropped. Samples are written as they are scheduled, with the volume
// applied, and queue up on the server. Destroying the output closes every stream at once.
// The connection must outlive the output.
class PulseToneOutput final : public ToneOutput {
public:
    static constexpr double rate = 44'100.0;

    explicit PulseToneOutput(PulseConnection& connection);
    ~PulseToneOutput() override;

    PulseToneOutput(const PulseToneOutput&) = delete;
    PulseToneOutput& operator=(const PulseToneOutput&) = delete;

    double sampleRate() const override { return rate; }
    bool isRunning() const override;
    bool start() override;
    void stop() override;
    void setVolume(float volume) override;
    void schedule(std::shared_ptr<const ToneBuffer> buffer) override;
    void play() override;
    // Drops what has not reached the server yet; the server plays out what it already has.
    void stopPlayback() override;

private:
    static void onStreamState(pa_stream* stream, void* userdata);
    static void onDrained(pa_stream* stream, int success, void* userdata);
    // Under the loop lock.
    void writePending();
    void trigger();
    void closeDrainedStreams();

    PulseConnection& m_connection;
    float m_volume = 1.0F;
    // Touched under the loop lock only: libpulse's thread writes the samples that were
    // scheduled before the stream became ready, and disconnects streams once drained.
    pa_stream* m_stream = nullptr;
    QByteArray m_pending;
    bool m_playWhenReady = false;
    std::vector<pa_stream*> m_draining;
};

} // namespace stelvane
