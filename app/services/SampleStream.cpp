#include "app/services/SampleStream.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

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
    m_buffer.push_back(sample);
    postWakeLocked();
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
    QCoreApplication::postEvent(m_consumer, new QEvent(static_cast<QEvent::Type>(SampleStream::wakeEventType())));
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

void SampleContinuation::takeWaiting(std::vector<PitchSample>& batch)
{
    const std::lock_guard lock(m_lock);
    m_buffer.swap(batch);
    m_wakePosted = false;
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
        m_continuation->takeWaiting(m_batch);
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
