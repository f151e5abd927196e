#pragma once

// Inside the adapter only: the libpulse side of PulseConnection.

#include "app/services/OutputDeviceSource.h"
#include "platform/pulse/PulseConnection.h"

#include <QByteArray>

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace stelvane::pulse {

// The name libpulse resolves to the current default sink.
inline constexpr char defaultSinkName[] = "@DEFAULT_SINK@";

// A sink as the server reported it, copied out of libpulse's callback.
struct Sink {
    uint32_t index = PA_INVALID_INDEX;
    QByteArray name; // stays the same when the device comes back: our UID
    QString description;
    QString bus;
    QString formFactor;
    OutputDeviceFacts::PortKind activePort = OutputDeviceFacts::PortKind::other;
    pa_cvolume volume{};
};

template <class T>
using Completion = std::function<void(std::optional<T>)>;

} // namespace stelvane::pulse

namespace stelvane {

class PulseConnection::Private {
public:
    Private(PulseConnection& owner, QByteArray server);
    ~Private();

    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    // Reads a sink by name without waiting: `done` runs exactly once, on libpulse's thread, or
    // at once when the read cannot start (no server).
    void readSink(const QByteArray& name, pulse::Completion<pulse::Sink> done);

    // Blocking calls for worker threads (never the main thread): each waits at most `limit`
    // and gives none or false when the server is absent, refuses or is too slow.
    std::optional<pulse::Sink> sinkByName(const QByteArray& name, std::chrono::milliseconds limit);
    std::optional<pulse::Sink> sinkByIndex(uint32_t index, std::chrono::milliseconds limit);
    bool setSinkVolume(uint32_t index, const pa_cvolume& volume, std::chrono::milliseconds limit);

    // Holds libpulse's loop lock; every use of the context happens under it.
    class Lock {
    public:
        explicit Lock(const Private& d);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_mainloop = nullptr;
    };

    // The context when it is ready for requests, else null. Call under the lock.
    pa_context* readyContext() const;

private:
    void open();
    void drop();
    void scheduleRetry();
    void notifyChanged();
    void notifyConnected();

    static void onContextState(pa_context* context, void* userdata);
    static void onEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* userdata);
    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* time, void* userdata);

    PulseConnection& m_owner;
    QByteArray m_server;
    pa_threaded_mainloop* m_mainloop = nullptr;
    pa_context* m_context = nullptr;
    pa_time_event* m_retry = nullptr;
    bool m_closing = false;
    bool m_reportedLoss = false;
    std::atomic<bool> m_changeQueued{false};
};

} // namespace stelvane
