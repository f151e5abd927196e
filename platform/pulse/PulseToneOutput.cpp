#include "platform/pulse/PulseToneOutput.h"

#include "app/foundation/Logging.h"
#include "platform/pulse/PulseConnection.h"
#include "platform/pulse/PulseConnectionPrivate.h"

#include <utility>

namespace stelvane {
namespace {

constexpr pa_sample_spec sampleSpec{PA_SAMPLE_FLOAT32NE, 44'100, 1};
// Asked of the sink, so that a cue starts promptly and has played out well within the quarter
// second the cue player waits before closing the stream; left to itself a sink may buffer
// seconds ahead. A cue is written whole, beyond this target, which the stream allows.
constexpr pa_usec_t targetLatency = 50 * PA_USEC_PER_MSEC;

void release(pa_operation* operation)
{
    if (operation) {
        pa_operation_unref(operation);
    }
}

void close(pa_stream* stream)
{
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        pa_stream_disconnect(stream);
    }
    pa_stream_unref(stream);
}

} // namespace

PulseToneOutput::PulseToneOutput(PulseConnection& connection)
    : m_connection(connection)
{
}

PulseToneOutput::~PulseToneOutput()
{
    PulseConnection::Private::Lock lock(m_connection.d());
    if (m_stream) {
        close(std::exchange(m_stream, nullptr));
    }
    for (pa_stream* stream : m_draining) {
        close(stream);
    }
}

bool PulseToneOutput::isRunning() const
{
    PulseConnection::Private::Lock lock(m_connection.d());
    if (!m_stream) {
        return false;
    }
    const pa_stream_state_t state = pa_stream_get_state(m_stream);
    return state == PA_STREAM_CREATING || state == PA_STREAM_READY;
}

bool PulseToneOutput::start()
{
    stop();
    PulseConnection::Private::Lock lock(m_connection.d());
    closeDrainedStreams();
    pa_context* context = m_connection.d().readyContext();
    if (!context) {
        return false;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, "Posture cue");
    m_stream = pa_stream_new_with_proplist(context, "Posture cue", &sampleSpec, nullptr, properties);
    pa_proplist_free(properties);
    if (!m_stream) {
        qCWarning(lcAudio) << "cannot create the cue stream:" << pa_strerror(pa_context_errno(context));
        return false;
    }
    pa_stream_set_state_callback(m_stream, &onStreamState, this);
    const auto unset = static_cast<uint32_t>(-1);
    const pa_buffer_attr buffering{
        unset, static_cast<uint32_t>(pa_usec_to_bytes(targetLatency, &sampleSpec)), unset, unset, unset};
    if (pa_stream_connect_playback(m_stream, nullptr, &buffering, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
        qCWarning(lcAudio) << "cannot open the cue stream:" << pa_strerror(pa_context_errno(context));
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
        return false;
    }
    return true;
}

void PulseToneOutput::stop()
{
    PulseConnection::Private::Lock lock(m_connection.d());
    m_pending.clear();
    m_playWhenReady = false;
    pa_stream* stream = std::exchange(m_stream, nullptr);
    if (!stream) {
        return;
    }
    // A sink may hold audio for a while before it sounds; closing the stream would cut it off.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_operation* drain
        = pa_stream_get_state(stream) == PA_STREAM_READY ? pa_stream_drain(stream, &onDrained, nullptr) : nullptr;
    if (!drain) {
        close(stream);
        return;
    }
    pa_operation_unref(drain);
    m_draining.push_back(stream);
}

void PulseToneOutput::setVolume(float volume)
{
    m_volume = volume;
}

void PulseToneOutput::schedule(std::shared_ptr<const ToneBuffer> buffer)
{
    if (!buffer || buffer->sampleRate != rate) {
        return;
    }
    QByteArray samples;
    samples.reserve(static_cast<qsizetype>(buffer->frames.size()) * qsizetype{sizeof(float)});
    for (float frame : buffer->frames) {
        const float scaled = frame * m_volume;
        samples.append(reinterpret_cast<const char*>(&scaled), sizeof scaled);
    }
    PulseConnection::Private::Lock lock(m_connection.d());
    if (!m_stream) {
        return;
    }
    // Moved in rather than shared: a shared buffer would have its count dropped by `samples`
    // after the lock is gone, while libpulse's thread may release it (inside Qt, where the race
    // checker cannot see the count's ordering).
    if (m_pending.isEmpty()) {
        m_pending = std::move(samples);
    } else {
        m_pending.append(samples);
    }
    writePending();
}

void PulseToneOutput::play()
{
    PulseConnection::Private::Lock lock(m_connection.d());
    m_playWhenReady = true;
    trigger();
}

void PulseToneOutput::stopPlayback()
{
    PulseConnection::Private::Lock lock(m_connection.d());
    m_pending.clear();
    m_playWhenReady = false;
}

void PulseToneOutput::onStreamState(pa_stream* stream, void* userdata)
{
    auto* output = static_cast<PulseToneOutput*>(userdata);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        output->writePending();
        output->trigger();
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        output->m_pending.clear();
        break;
    default:
        break;
    }
}

void PulseToneOutput::onDrained(pa_stream* stream, int, void*)
{
    // On libpulse's thread; the stream is released on the main thread.
    pa_stream_disconnect(stream);
}

void PulseToneOutput::closeDrainedStreams()
{
    std::erase_if(m_draining, [](pa_stream* stream) {
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
            return false;
        }
        close(stream);
        return true;
    });
}

void PulseToneOutput::writePending()
{
    if (m_pending.isEmpty() || !m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        return;
    }
    // A cue is far below the stream's maximum length, so the server takes it whole; libpulse
    // copies the samples.
    if (pa_stream_write(
            m_stream, m_pending.constData(), static_cast<size_t>(m_pending.size()), nullptr, 0, PA_SEEK_RELATIVE)
        < 0) {
        qCWarning(lcAudio) << "cannot write the cue:" << pa_strerror(pa_context_errno(pa_stream_get_context(m_stream)));
    }
    m_pending.clear();
}

void PulseToneOutput::trigger()
{
    // Starts playback without waiting for the server's prebuffer to fill; needed again after
    // every underrun, that is after every cue that played out.
    if (m_playWhenReady && m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        release(pa_stream_trigger(m_stream, nullptr, nullptr));
    }
}

} // namespace stelvane
