/*
 * Reads and sets sink volumes through blocking requests to the sound server, so calls belong on a
 * worker thread. Nothing is cached: each query fetches the sink anew, and a failed read gives none
 * or false. Levels are fractions of PA_VOLUME_NORM, with 1 as the normal volume.
 */
#include "platform/pulse/PulseVolumeBackend.h"

#include "platform/pulse/PulseConnectionPrivate.h"

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

// Checked before the volume is used, because libpulse's volume functions need a valid channel map
// of levels to work on.
bool hasVolume(const pulse::Sink& sink)
{
    return sink.volume.channels > 0 && pa_cvolume_valid(&sink.volume);
}

} // namespace

PulseVolumeBackend::PulseVolumeBackend(PulseConnection& connection, std::chrono::milliseconds answerLimit)
    : m_connection(connection)
    , m_answerLimit(answerLimit)
{
}

float PulseVolumeBackend::maximumVolume() const
{
    return static_cast<float>(static_cast<double>(PA_VOLUME_MAX) / PA_VOLUME_NORM);
}

std::optional<AudioDeviceId> PulseVolumeBackend::defaultOutputDevice()
{
    const auto sink = m_connection.d().sinkByName(pulse::defaultSinkName, m_answerLimit);
    return sink ? std::optional<AudioDeviceId>(sink->index) : std::nullopt;
}

std::optional<QString> PulseVolumeBackend::deviceUID(AudioDeviceId device)
{
    const auto sink = m_connection.d().sinkByIndex(device, m_answerLimit);
    return sink ? std::optional<QString>(QString::fromUtf8(sink->name)) : std::nullopt;
}

std::optional<AudioDeviceId> PulseVolumeBackend::device(const QString& uid)
{
    // UIDs come back from stored records: a special name such as "@DEFAULT_SINK@" would reach
    // whatever sink is the default now, not the device that was recorded.
    if (uid.startsWith(QLatin1Char('@'))) {
        return std::nullopt;
    }
    const auto sink = m_connection.d().sinkByName(uid.toUtf8(), m_answerLimit);
    return sink ? std::optional<AudioDeviceId>(sink->index) : std::nullopt;
}

std::optional<float> PulseVolumeBackend::volume(AudioDeviceId device)
{
    const auto sink = m_connection.d().sinkByIndex(device, m_answerLimit);
    if (!sink || !hasVolume(*sink)) {
        return std::nullopt;
    }
    // Channels at 65536 and 32768 read as 1.0, the louder of the two.
    return static_cast<float>(static_cast<double>(pa_cvolume_max(&sink->volume)) / PA_VOLUME_NORM);
}

bool PulseVolumeBackend::isVolumeSettable(AudioDeviceId device)
{
    const auto sink = m_connection.d().sinkByIndex(device, m_answerLimit);
    return sink && hasVolume(*sink);
}

bool PulseVolumeBackend::setVolume(AudioDeviceId device, float level)
{
    // NaN would pass both comparisons, so isfinite has to turn it away.
    if (!std::isfinite(level) || level < 0.0F || level > maximumVolume()) {
        return false;
    }
    // The write needs the sink's channel count and balance. This read and the write each get the
    // full limit, so at 1500 ms the call can take about 3 seconds.
    auto sink = m_connection.d().sinkByIndex(device, m_answerLimit);
    if (!sink || !hasVolume(*sink)) {
        return false;
    }
    // The maximum as a float rounds up a little; the raw volume must not pass the server's.
    const double raw = std::min(static_cast<double>(level) * PA_VOLUME_NORM, static_cast<double>(PA_VOLUME_MAX));
    const auto target = static_cast<pa_volume_t>(std::lround(raw));
    // The loudest channel becomes the target and the others follow in proportion: level 0.5 turns
    // 65536 and 32768 into 32768 and 16384.
    pa_cvolume_scale(&sink->volume, target);
    return m_connection.d().setSinkVolume(sink->index, sink->volume, m_answerLimit);
}

} // namespace stelvane
