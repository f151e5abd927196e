#include "app/services/SampleStream.h"

#include "app/foundation/Logging.h"
#include "app/foundation/ThreadHandoff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <iterator>
#include <utility>

namespace stelvane {

SampleContinuation::SampleContinuation(SampleStream* consumer)
    : m_consumer(consumer)
{
}

void SampleContinuation::yield(const PitchSample& sample)
{
    const std::lock_guard lock(m_lock);
    if (!m_consumer) {
        return;
    }
    if (m_buffer.size() >= capacity) {
        // The oldest quarter at once: one move per capacity / 4 samples, not one per sample.
        constexpr auto dropped = static_cast<std::ptrdiff_t>(capacity / 4);
        m_buffer.erase(m_buffer.begin(), std::next(m_buffer.begin(), dropped));
        m_dropped += capacity / 4;
        m_droppedSinceTaken += capacity / 4;
    }
    m_buffer.push_back(sample);
    postWakeLocked();
}

std::size_t SampleContinuation::droppedCount() const
{
    const std::lock_guard lock(m_lock);
    return m_dropped;
}

std::size_t SampleContinuation::waitingCount() const
{
    const std::lock_guard lock(m_lock);
    return m_buffer.size();
}

void SampleContinuation::postWakeLocked()
{
    // One wake-up per batch: later samples join the buffer the consumer is about to take.
    if (m_wakePosted) {
        return;
    }
    m_wakePosted = true;
    // The consumer cannot go away meanwhile: its destructor takes the lock first, and
    // destroying it discards the posted event.
    auto* wake = new QEvent(static_cast<QEvent::Type>(SampleStream::wakeEventType()));
    handingOver(wake);
    QCoreApplication::postEvent(m_consumer, wake);
}

void SampleContinuation::onTermination(std::function<void()> handler)
{
    {
        const std::lock_guard lock(m_lock);
        if (m_consumer) {
            m_onTermination = std::move(handler);
            return;
        }
    }
    if (handler) {
        handler();
    }
}

void SampleContinuation::terminate()
{
    std::function<void()> handler;
    {
        const std::lock_guard lock(m_lock);
        m_consumer = nullptr;
        m_buffer.clear();
        handler = std::move(m_onTermination);
        m_onTermination = nullptr;
    }
    // Outside the lock: the handler takes the fan-out's lock, which a yield holds while it
    // takes ours.
    if (handler) {
        handler();
    }
}

std::size_t SampleContinuation::takeWaiting(std::vector<PitchSample>& batch)
{
    const std::lock_guard lock(m_lock);
    m_buffer.swap(batch);
    m_wakePosted = false;
    if (m_droppedSinceTaken > 0) {
        m_droppedInEpisode += std::exchange(m_droppedSinceTaken, 0);
        return 0;
    }
    return std::exchange(m_droppedInEpisode, 0);
}

std::size_t SampleContinuation::takeUnreportedDrops()
{
    const std::lock_guard lock(m_lock);
    return std::exchange(m_droppedInEpisode, 0) + std::exchange(m_droppedSinceTaken, 0);
}

void SampleContinuation::wakeHandled()
{
    const std::lock_guard lock(m_lock);
    m_wakePosted = false;
}

void SampleContinuation::wakeAgain()
{
    const std::lock_guard lock(m_lock);
    m_wakePosted = false;
    if (m_consumer && !m_buffer.empty()) {
        postWakeLocked();
    }
}

void SampleContinuation::wakeIfWaiting()
{
    const std::lock_guard lock(m_lock);
    if (m_consumer && !m_buffer.empty()) {
        postWakeLocked();
    }
}

SampleStream::SampleStream(QObject* parent)
    : QObject(parent)
    , m_continuation(std::make_shared<SampleContinuation>(this))
{
}

SampleStream::~SampleStream()
{
    m_continuation->terminate();
    if (const std::size_t dropped = m_continuation->takeUnreportedDrops(); dropped > 0) {
        reportDropped(dropped);
    }
}

void SampleStream::reportDropped(std::size_t count)
{
    // Once per run of overloaded deliveries, however long it lasted.
    qCWarning(lcMotion) << "A motion consumer fell behind; dropped its" << count << "oldest samples";
}

int SampleStream::wakeEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

void SampleStream::setHandler(Handler handler)
{
    m_handler = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr;
    if (m_handler) {
        m_continuation->wakeIfWaiting();
    }
}

bool SampleStream::event(QEvent* event)
{
    // A wake-up comes from the producing thread through Qt's event queue.
    receivedFrom(event);
    if (event->type() == wakeEventType()) {
        deliverWaiting();
        return true;
    }
    return QObject::event(event);
}

void SampleStream::deliverWaiting()
{
    if (!m_handler) {
        // Keep the samples until a handler arrives; setHandler wakes us again.
        m_continuation->wakeHandled();
        return;
    }
    if (m_next == m_batch.size()) {
        m_batch.clear();
        m_next = 0;
        if (const std::size_t dropped = m_continuation->takeWaiting(m_batch); dropped > 0) {
            reportDropped(dropped);
        }
    } else {
        // A handler further up the stack turned the event loop while a batch was in hand: the
        // rest of that batch goes out before anything newer, which waits for the next wake-up.
        m_continuation->wakeAgain();
    }

    // Held locally: the handler may replace itself or destroy this stream.
    const auto handler = m_handler;
    const QPointer<SampleStream> self(this);
    while (m_next < m_batch.size()) {
        // A copy: a nested delivery may refill the batch while the handler runs.
        const PitchSample sample = m_batch[m_next++];
        (*handler)(sample);
        if (!self) {
            return;
        }
    }
}

} // namespace stelvane
