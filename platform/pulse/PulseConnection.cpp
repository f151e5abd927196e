/*
 * Keeps a connection to a PulseAudio server on libpulse's own threaded loop, reconnects after a
 * loss, and offers sink reads and volume changes with a callback or a bounded wait. The context
 * and the retry timer are touched either under the loop's lock or in libpulse callbacks, which
 * already run with it held. Requests go through begin, which ties a Pending to a libpulse
 * operation; await adds the blocking wait on top. Server events and state changes travel the other
 * way, queued to the owner, which then emits changed or connected.
 */
#include "platform/pulse/PulseConnection.h"

#include "app/foundation/ApplicationThread.h"
#include "app/foundation/Logging.h"
#include "platform/pulse/PulseConnectionPrivate.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace stelvane {

using pulse::Completion;
using pulse::Sink;

namespace {

// In microseconds, as pa_timeval_add expects: 3,000,000, or three seconds.
constexpr pa_usec_t retryDelay = 3 * PA_USEC_PER_SEC;

QString property(const pa_proplist* properties, const char* key)
{
    const char* value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// Copies what it needs, because libpulse's structure is valid only during the callback. Missing
// texts become empty, and activePort keeps its default for ports other than headphones and
// headsets.
Sink sinkFrom(const pa_sink_info& info)
{
    Sink sink;
    sink.index = info.index;
    sink.name = QByteArray(info.name ? info.name : "");
    sink.description = QString::fromUtf8(info.description ? info.description : "");
    sink.bus = property(info.proplist, PA_PROP_DEVICE_BUS);
    sink.formFactor = property(info.proplist, PA_PROP_DEVICE_FORM_FACTOR);
    if (info.active_port) {
        switch (info.active_port->type) {
        case PA_DEVICE_PORT_TYPE_HEADPHONES:
            sink.activePort = OutputDeviceFacts::PortKind::headphones;
            break;
        case PA_DEVICE_PORT_TYPE_HEADSET:
            sink.activePort = OutputDeviceFacts::PortKind::headset;
            break;
        default:
            break;
        }
    }
    sink.volume = info.volume;
    return sink;
}

// The userdata of one operation: finishes exactly once, with the answer or with none when the
// operation fails, is cancelled or its connection goes away.
template <class T>
struct Pending {
    Completion<T> done;
    bool finished = false;

    void finish(std::optional<T> value)
    {
        if (!finished) {
            finished = true;
            done(std::move(value));
        }
    }
};

// The one place that frees a Pending once its operation has started. If the answer callback has
// already finished it, the finish here does nothing; after a cancellation it is what delivers the
// empty answer.
template <class T>
void onOperationState(pa_operation* operation, void* userdata)
{
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        return;
    }
    auto* pending = static_cast<Pending<T>*>(userdata);
    pending->finish(std::nullopt);
    delete pending;
}

// libpulse calls this once per sink and then once more without info and with a nonzero eol,
// negative on error. The first sink finishes the Pending, so the closing call changes nothing;
// without a sink the closing call reports none.
void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* pending = static_cast<Pending<Sink>*>(userdata);
    if (info) {
        pending->finish(sinkFrom(*info));
    } else if (eol != 0) {
        pending->finish(std::nullopt);
    }
}

void onSuccess(pa_context*, int success, void* userdata)
{
    static_cast<Pending<bool>*>(userdata)->finish(success != 0);
}

// Issues one libpulse request with the Pending as its userdata and returns the operation, or null
// when it was refused.
template <class T>
using Starter = std::function<pa_operation*(pa_context*, Pending<T>*)>;

// Under the lock. Returns the running operation, which the caller unreferences, or null when
// it could not start; `done` has then run already.
template <class T>
pa_operation* begin(pa_context* context, const Starter<T>& start, Completion<T> done)
{
    // A null context is what readyContext gives while disconnected, so callers need no check of
    // their own.
    if (!context) {
        done(std::nullopt);
        return nullptr;
    }
    auto* pending = new Pending<T>{std::move(done)};
    pa_operation* operation = start(context, pending);
    if (!operation) {
        pending->finish(std::nullopt);
        delete pending;
        return nullptr;
    }
    // Set after the request has started, which is sound because the caller holds the lock: the
    // loop's thread cannot complete the operation in between.
    pa_operation_set_state_callback(operation, &onOperationState<T>, pending);
    return operation;
}

// Blocks the caller for at most the limit while waiting for the answer. It must not run on
// libpulse's thread, which would then wait for an answer that only it can deliver.
template <class T>
std::optional<T> await(const PulseConnection::Private& d, const Starter<T>& start, std::chrono::milliseconds limit)
{
    // Shared ownership keeps this alive for the completion, which can still run after the wait has
    // timed out.
    struct Shared {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        std::optional<T> value;
    };
    auto shared = std::make_shared<Shared>();
    pa_operation* operation = nullptr;
    {
        PulseConnection::Private::Lock lock(d);
        // The completion takes the shared mutex while libpulse's lock is held. That fixes the lock
        // order: nothing here may ask for libpulse's lock while holding the shared mutex.
        operation = begin<T>(d.readyContext(), start, [shared](std::optional<T> value) {
            {
                std::lock_guard guard(shared->mutex);
                shared->value = std::move(value);
                shared->done = true;
            }
            shared->answered.notify_all();
        });
    }
    std::optional<T> result;
    {
        std::unique_lock wait(shared->mutex);
        // The predicate also covers a completion that ran inside begin, so a missing connection
        // returns at once and does not use up the limit. An answer at 250 ms against a limit of
        // 200 ms is dropped and the result is none.
        if (shared->answered.wait_for(wait, limit, [&] { return shared->done; })) {
            result = std::move(shared->value);
        }
    }
    // Taken only after our own mutex is released: libpulse's thread holds its lock while it
    // finishes an operation.
    if (operation) {
        PulseConnection::Private::Lock lock(d);
        // Cancelling runs onOperationState, which finishes and frees the Pending. Without it a
        // timed-out request would stay pending in the context.
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            pa_operation_cancel(operation);
        }
        pa_operation_unref(operation);
    }
    return result;
}

// The name is captured by value, so the request does not depend on the caller's array.
Starter<Sink> sinkNamed(const QByteArray& name)
{
    return [name](pa_context* context, Pending<Sink>* pending) {
        return pa_context_get_sink_info_by_name(context, name.constData(), &onSinkInfo, pending);
    };
}

bool acceptableSinkName(const QByteArray& name)
{
    // A cut-off name would ask for another sink.
    return !name.isEmpty() && !name.contains('\0');
}

} // namespace

// Does nothing when the loop could not be created. Must not be used in libpulse callbacks: the
// loop's thread already holds the lock, and libpulse forbids locking from there.
PulseConnection::Private::Lock::Lock(const Private& d)
    : m_mainloop(d.m_mainloop)
{
    if (m_mainloop) {
        pa_threaded_mainloop_lock(m_mainloop);
    }
}

PulseConnection::Private::Lock::~Lock()
{
    if (m_mainloop) {
        pa_threaded_mainloop_unlock(m_mainloop);
    }
}

PulseConnection::Private::Private(PulseConnection& owner, QByteArray server)
    : m_owner(owner)
    , m_server(std::move(server))
{
    m_mainloop = pa_threaded_mainloop_new();
    if (!m_mainloop) {
        qCWarning(lcAudio) << "cannot create the sound server loop";
        return;
    }
    pa_threaded_mainloop_set_name(m_mainloop, "stelvane-pulse");
    // Needs no lock, since the loop's thread does not exist yet.
    open();
    if (pa_threaded_mainloop_start(m_mainloop) < 0) {
        qCWarning(lcAudio) << "cannot start the sound server loop";
        drop();
        pa_threaded_mainloop_free(m_mainloop);
        // A null loop marks the object as disabled: Lock does nothing, readyContext finds no
        // context, and the destructor returns early.
        m_mainloop = nullptr;
    }
}

PulseConnection::Private::~Private()
{
    if (!m_mainloop) {
        return;
    }
    {
        Lock lock(*this);
        // Set before the teardown so that scheduleRetry arms no new timer.
        m_closing = true;
        if (m_retry) {
            pa_threaded_mainloop_get_api(m_mainloop)->time_free(m_retry);
            m_retry = nullptr;
        }
        drop();
    }
    // Runs after the lock's scope has ended, because stopping waits for the loop's thread, which
    // needs the lock to finish.
    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
}

// Call under the lock; the state could otherwise change between the check and the use.
pa_context* PulseConnection::Private::readyContext() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY ? m_context : nullptr;
}

// Expects no current context, since m_context is overwritten. A failure at either step leads to a
// retry; a context that failed to connect stays in m_context until onRetry drops it.
void PulseConnection::Private::open()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Stelvane");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "global.orrowin.stelvane.mac");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_mainloop), "Stelvane", properties);
    pa_proplist_free(properties);
    if (!m_context) {
        scheduleRetry();
        return;
    }
    pa_context_set_state_callback(m_context, &onContextState, this);
    pa_context_set_subscribe_callback(m_context, &onEvent, this);
    // A null server lets libpulse choose its default one.
    const char* server = m_server.isEmpty() ? nullptr : m_server.constData();
    if (pa_context_connect(m_context, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        scheduleRetry();
    }
}

void PulseConnection::Private::drop()
{
    if (!m_context) {
        return;
    }
    // The callbacks go first: disconnecting changes the state to terminated, which would otherwise
    // report a loss and schedule a retry.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    // Cancels the running operations, whose waiters then get none.
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

// At most one timer is pending. A failed connect can arrive both as a return value and as a state
// change, and the second request is ignored.
void PulseConnection::Private::scheduleRetry()
{
    if (m_closing || m_retry) {
        return;
    }
    struct timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, retryDelay);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_mainloop);
    m_retry = api->time_new(api, &when, &onRetry, this);
}

void PulseConnection::Private::notifyChanged()
{
    // A burst of server events makes one notice.
    if (m_changeQueued.exchange(true)) {
        return;
    }
    // The owner outlives libpulse's thread, which its destructor stops first.
    PulseConnection* owner = &m_owner;
    queueOnThreadOf(owner, [owner] {
        // Cleared before the signal, so an event that arrives while handlers are reading queues
        // another notice and is not lost.
        owner->d().m_changeQueued = false;
        Q_EMIT owner->changed();
    });
}

void PulseConnection::Private::notifyConnected()
{
    PulseConnection* owner = &m_owner;
    queueOnThreadOf(owner, [owner] { Q_EMIT owner->connected(); });
}

// Runs on libpulse's thread with the lock held, so it only queues notices and does not emit
// signals itself.
void PulseConnection::Private::onContextState(pa_context* context, void* userdata)
{
    auto* d = static_cast<Private*>(userdata);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        qCInfo(lcAudio) << "connected to the sound server";
        d->m_reportedLoss = false;
        // Subscriptions belong to a context, so each new connection needs its own. It is requested
        // before the notice goes out, so that changes made while the owner reads the sinks raise
        // events.
        if (pa_operation* operation = pa_context_subscribe(context,
                static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr,
                nullptr)) {
            pa_operation_unref(operation);
        }
        d->notifyChanged();
        d->notifyConnected();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // One warning per outage: the flag survives the failed retries and is reset once a
        // connection is ready.
        if (!d->m_reportedLoss) {
            qCWarning(lcAudio) << "sound server unavailable:" << pa_strerror(pa_context_errno(context));
            d->m_reportedLoss = true;
        }
        d->notifyChanged();
        d->scheduleRetry();
        break;
    default:
        break;
    }
}

void PulseConnection::Private::onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* userdata)
{
    static_cast<Private*>(userdata)->notifyChanged();
}

void PulseConnection::Private::onRetry(
    pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* userdata)
{
    auto* d = static_cast<Private*>(userdata);
    // The fired event is freed and m_retry cleared first; otherwise a failure in open could not
    // schedule the next attempt.
    api->time_free(event);
    d->m_retry = nullptr;
    d->drop();
    d->open();
}

// Does not wait. The completion runs on libpulse's thread, or on the caller's before this returns
// when the name is refused or the request cannot start. In the latter case the lock is still held,
// so the completion should be short and must not wait for another answer.
void PulseConnection::Private::readSink(const QByteArray& name, Completion<Sink> done)
{
    if (!acceptableSinkName(name)) {
        done(std::nullopt);
        return;
    }
    Lock lock(*this);
    if (pa_operation* operation = begin<Sink>(readyContext(), sinkNamed(name), std::move(done))) {
        // Gives up only this reference; the context keeps its own while the operation runs.
        pa_operation_unref(operation);
    }
}

std::optional<Sink> PulseConnection::Private::sinkByName(const QByteArray& name, std::chrono::milliseconds limit)
{
    if (!acceptableSinkName(name)) {
        return std::nullopt;
    }
    return await<Sink>(*this, sinkNamed(name), limit);
}

std::optional<Sink> PulseConnection::Private::sinkByIndex(uint32_t index, std::chrono::milliseconds limit)
{
    if (index == PA_INVALID_INDEX) {
        return std::nullopt;
    }
    return await<Sink>(
        *this,
        [index](pa_context* context, Pending<Sink>* pending) {
            return pa_context_get_sink_info_by_index(context, index, &onSinkInfo, pending);
        },
        limit);
}

// False covers an invalid index or volume, a refusal by the server, a lost connection and a
// timeout. After a timeout the server may still have applied the change, since cancelling only
// stops waiting for the answer.
bool PulseConnection::Private::setSinkVolume(uint32_t index, const pa_cvolume& volume, std::chrono::milliseconds limit)
{
    if (index == PA_INVALID_INDEX || !pa_cvolume_valid(&volume)) {
        return false;
    }
    return await<bool>(
        *this,
        [index, volume](pa_context* context, Pending<bool>* pending) {
            return pa_context_set_sink_volume_by_index(context, index, &volume, &onSuccess, pending);
        },
        limit)
        .value_or(false);
}

PulseConnection::PulseConnection(const QString& server, QObject* parent)
    : QObject(parent)
    , m_d(std::make_unique<Private>(*this, server.toUtf8()))
{
}

// Stops libpulse's thread before the QObject goes, so no notice is posted to a dead object.
PulseConnection::~PulseConnection() = default;

} // namespace stelvane
