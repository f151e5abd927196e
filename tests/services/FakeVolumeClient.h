/*
 * Simulates volume control over a map of devices that a test fills and changes as it goes. Each
 * asynchronous call reads or changes that map while it is being made and hands only the finished
 * answer to the scheduler, so the test must advance virtual time to receive it. The synchronous
 * calls use the same lookups and the same write path but return directly. Successful writes from
 * both paths end up in one list, in order.
 */
#pragma once

#include "app/foundation/VirtualScheduler.h"
#include "app/services/SystemVolumeControlling.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace stelvane::test {

// Scripted output devices in virtual time. Answers are computed when asked (as the real
// client's queue runs them in order) and delivered at the scheduler's next turn; every write
// is recorded with its virtual time.
class FakeVolumeClient final : public SystemVolumeControlling {
public:
    struct Device {
        QString uid; // empty: the device reports none
        float volume = 0.0F;
        // An unplugged device keeps its entry and its last volume, but lookups treat it as gone.
        bool present = true;
        bool settable = true;
    };
    struct Write {
        AudioDeviceId device = 0;
        // The level asked for, before clamping: 2.0 is recorded as 2.0 while the device gets 1.5.
        float level = 0.0F;
        double at = 0.0; // seconds on the continuous clock
        bool sync = false;
    };

    explicit FakeVolumeClient(VirtualScheduler& scheduler)
        : m_scheduler(scheduler)
    {
    }

    std::map<AudioDeviceId, Device> devices;
    AudioDeviceId defaultDevice = 0;
    // Writes are clamped to 0...maximumVolume, as the sound server's range allows.
    float maximumVolume = 1.5F;
    std::vector<Write> writes;
    // Called before each write takes effect.
    std::function<void(AudioDeviceId, float)> beforeWrite;

    // Reads the entry even of an absent device; an ID that was never added throws.
    float volumeOf(AudioDeviceId id) const { return devices.at(id).volume; }

    std::vector<Write> writesBetween(double from, double to) const
    {
        std::vector<Write> selected;
        // The slack of 1e-9 s keeps writes at exactly `from` or `to` in, despite rounding in their
        // times.
        std::copy_if(writes.begin(), writes.end(), std::back_inserter(selected),
            [&](const Write& write) { return write.at >= from - 1e-9 && write.at <= to + 1e-9; });
        return selected;
    }

    void dimmableOutputDevice(QObject* context, Reply<std::optional<AudioDeviceId>> reply) override
    {
        const auto found = present(defaultDevice);
        answer(context, std::move(reply),
            found && found->settable ? std::optional<AudioDeviceId>(defaultDevice) : std::nullopt);
    }

    void deviceUID(AudioDeviceId device, QObject* context, Reply<std::optional<QString>> reply) override
    {
        const auto found = present(device);
        answer(context, std::move(reply),
            found && !found->uid.isEmpty() ? std::optional<QString>(found->uid) : std::nullopt);
    }

    void device(const QString& uid, QObject* context, Reply<std::optional<AudioDeviceId>> reply) override
    {
        answer(context, std::move(reply), idFor(uid));
    }

    void volume(AudioDeviceId device, QObject* context, Reply<std::optional<float>> reply) override
    {
        const auto found = present(device);
        answer(context, std::move(reply), found ? std::optional<float>(found->volume) : std::nullopt);
    }

    void setVolume(AudioDeviceId device, float level, QObject* context, Reply<bool> reply) override
    {
        // The write happens now, before the reply is scheduled; a later write can't change this
        // answer.
        answer(context, std::move(reply), write(device, level, false));
    }

    bool setVolumeSync(AudioDeviceId device, float level) override
    {
        const auto found = present(device);
        // A fixed-level device is refused before write(), so neither beforeWrite nor the record
        // sees the attempt.
        return found && found->settable && write(device, level, true);
    }

    std::optional<DeviceVolume> deviceVolumeSync(const QString& uid) override
    {
        const auto id = idFor(uid);
        if (!id) {
            return std::nullopt;
        }
        return DeviceVolume{*id, devices.at(*id).volume};
    }

private:
    std::optional<Device> present(AudioDeviceId id) const
    {
        const auto found = devices.find(id);
        if (found == devices.end() || !found->second.present) {
            return std::nullopt;
        }
        return found->second;
    }

    std::optional<AudioDeviceId> idFor(const QString& uid) const
    {
        for (const auto& [id, device] : devices) {
            // An empty UID matches nothing, not even a device that reports none.
            if (device.present && !uid.isEmpty() && device.uid == uid) {
                return id;
            }
        }
        return std::nullopt;
    }

    bool write(AudioDeviceId id, float level, bool sync)
    {
        // clamp() would pass NaN on, so non-finite levels are turned away first, unrecorded.
        if (!present(id) || !std::isfinite(level)) {
            return false;
        }
        if (beforeWrite) {
            beforeWrite(id, level);
        }
        // Looked up again because beforeWrite may have changed the map; it may unplug the device
        // but must not erase the entry, or at() throws.
        devices.at(id).volume = std::clamp(level, 0.0F, maximumVolume);
        writes.push_back({id, level, std::chrono::duration<double>(m_scheduler.continuousNow()).count(), sync});
        return true;
    }

    template <class T>
    void answer(QObject* context, Reply<T> reply, T value)
    {
        m_scheduler.schedule(std::chrono::nanoseconds::zero(), context,
            [reply = std::move(reply), value = std::move(value)] { reply(value); });
    }

    VirtualScheduler& m_scheduler;
};

} // namespace stelvane::test
