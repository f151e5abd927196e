/*
 * Turns volume queries and writes into jobs on one serial worker queue. The free functions hold
 * the backend logic and run inside those jobs; the public methods mostly pack their arguments into
 * a closure. Asynchronous calls go through run(), which pairs the query with a reply for the
 * caller's context, while the two Sync calls block the calling thread until their job answers or
 * the wait limit passes. Failures come back as an empty optional or false, without a cause.
 */
#include "app/services/HALVolumeClient.h"

#include "app/services/QueuedReply.h"

#include <cmath>

namespace stelvane {

namespace {

// The queries below run on the worker thread only.

std::optional<AudioDeviceId> dimmableDevice(OutputVolumeBackend& backend)
{
    // A missing default output and one whose volume cannot be set give the same empty answer.
    const std::optional<AudioDeviceId> device = backend.defaultOutputDevice();
    if (!device || !backend.isVolumeSettable(*device)) {
        return std::nullopt;
    }
    return device;
}

std::optional<QString> uidOf(OutputVolumeBackend& backend, AudioDeviceId device)
{
    std::optional<QString> uid = backend.deviceUID(device);
    if (!uid || uid->isEmpty()) {
        return std::nullopt;
    }
    return uid;
}

std::optional<AudioDeviceId> deviceFor(OutputVolumeBackend& backend, const QString& uid)
{
    if (uid.isEmpty()) {
        return std::nullopt;
    }
    return backend.device(uid);
}

bool write(OutputVolumeBackend& backend, AudioDeviceId device, float level)
{
    // The && chain stops at a non-finite level, so setVolume never sees one. Whether the volume is
    // settable is not asked here, unlike in writeIfSettable.
    const std::optional<float> writable = HALVolumeClient::writableLevel(level, backend.maximumVolume());
    return writable && backend.setVolume(device, *writable);
}

bool writeIfSettable(OutputVolumeBackend& backend, AudioDeviceId device, float level)
{
    const std::optional<float> writable = HALVolumeClient::writableLevel(level, backend.maximumVolume());
    return writable && backend.isVolumeSettable(device) && backend.setVolume(device, *writable);
}

std::optional<DeviceVolume> deviceVolumeFor(OutputVolumeBackend& backend, const QString& uid)
{
    const std::optional<AudioDeviceId> device = deviceFor(backend, uid);
    if (!device) {
        return std::nullopt;
    }
    // Lookup and read share one job, so no other job of this queue runs between them and the
    // volume belongs to the id returned with it.
    const std::optional<float> volume = backend.volume(*device);
    if (!volume) {
        return std::nullopt;
    }
    return DeviceVolume{*device, *volume};
}

} // namespace

HALVolumeClient::HALVolumeClient(OutputVolumeBackend& backend, std::chrono::milliseconds syncWaitLimit)
    : m_backend(backend)
    , m_syncWaitLimit(syncWaitLimit)
    , m_queue("stelvane-volume")
{
}

HALVolumeClient::~HALVolumeClient() = default;

// With a maximum of 1.5, a level of 1.7 becomes 1.5, -0.2 becomes 0 and 1.3 passes unchanged. The
// finite check has to come first: NaN fails both comparisons and would be returned as it is.
std::optional<float> HALVolumeClient::writableLevel(float level, float maximum)
{
    // A NaN or an infinity is a caller's fault: writing it would set an arbitrary volume.
    if (!std::isfinite(level)) {
        return std::nullopt;
    }
    if (level <= 0.0F) {
        return 0.0F;
    }
    // The same range reads come in: a boosted output read at 1.3 is put back at 1.3.
    return level > maximum ? maximum : level;
}

template <class T>
void HALVolumeClient::run(QObject* context, Reply<T> reply, std::function<T()> query)
{
    // The reply wrapper is built on the calling thread, before the job is posted; the worker runs
    // query() and hands its result to the wrapper.
    m_queue.post([answer = queuedReply<T>(&m_replies, context, std::move(reply)), query = std::move(query)] {
        answer(query());
    });
}

void HALVolumeClient::dimmableOutputDevice(QObject* context, Reply<std::optional<AudioDeviceId>> reply)
{
    run<std::optional<AudioDeviceId>>(
        context, std::move(reply), [&backend = m_backend] { return dimmableDevice(backend); });
}

void HALVolumeClient::deviceUID(AudioDeviceId device, QObject* context, Reply<std::optional<QString>> reply)
{
    run<std::optional<QString>>(
        context, std::move(reply), [&backend = m_backend, device] { return uidOf(backend, device); });
}

void HALVolumeClient::device(const QString& uid, QObject* context, Reply<std::optional<AudioDeviceId>> reply)
{
    // The closure copies uid, because the caller's string may be gone by the time the job runs.
    run<std::optional<AudioDeviceId>>(
        context, std::move(reply), [&backend = m_backend, uid] { return deviceFor(backend, uid); });
}

void HALVolumeClient::volume(AudioDeviceId device, QObject* context, Reply<std::optional<float>> reply)
{
    run<std::optional<float>>(
        context, std::move(reply), [&backend = m_backend, device] { return backend.volume(device); });
}

void HALVolumeClient::setVolume(AudioDeviceId device, float level, QObject* context, Reply<bool> reply)
{
    run<bool>(
        context, std::move(reply), [&backend = m_backend, device, level] { return write(backend, device, level); });
}

bool HALVolumeClient::setVolumeSync(AudioDeviceId device, float level)
{
    // False covers a timeout as well as a level or device that was refused, so it does not prove
    // that the volume stayed unchanged.
    return m_queue
        .runAndWait<bool>(
            [&backend = m_backend, device, level] { return writeIfSettable(backend, device, level); }, m_syncWaitLimit)
        .value_or(false);
}

std::optional<DeviceVolume> HALVolumeClient::deviceVolumeSync(const QString& uid)
{
    // The outer optional is empty on a timeout, the inner one when the device or its volume is not
    // found; value_or folds both into one empty result.
    return m_queue
        .runAndWait<std::optional<DeviceVolume>>(
            [&backend = m_backend, uid] { return deviceVolumeFor(backend, uid); }, m_syncWaitLimit)
        .value_or(std::nullopt);
}

} // namespace stelvane
