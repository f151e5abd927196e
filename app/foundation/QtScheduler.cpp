#include "app/foundation/QtScheduler.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace stelvane {

QtScheduler::QtScheduler()
{
    m_elapsed.start();
}

Date QtScheduler::now() const
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date::fromUnixSeconds(std::chrono::duration<double>(sinceEpoch).count());
}

std::chrono::nanoseconds QtScheduler::continuousNow() const
{
    return std::chrono::nanoseconds(m_elapsed.nsecsElapsed());
}

TaskHandle QtScheduler::schedule(std::chrono::nanoseconds delay, QObject* context, std::function<void()> callback)
{
    return start(delay, Qt::PreciseTimer, context, std::move(callback));
}

TaskHandle QtScheduler::scheduleWithSlack(
    std::chrono::nanoseconds delay, std::chrono::nanoseconds slack, QObject* context, std::function<void()> callback)
{
    // Qt's coarse timers keep within 5 % of their interval; an early one is armed again for
    // the rest below, so the call is only ever late.
    const bool coarse = delay > std::chrono::nanoseconds::zero() && slack * 20 >= delay;
    return start(delay, coarse ? Qt::CoarseTimer : Qt::PreciseTimer, context, std::move(callback));
}

TaskHandle QtScheduler::start(
    std::chrono::nanoseconds delay, Qt::TimerType type, QObject* context, std::function<void()> callback)
{
    auto call = std::make_shared<detail::ScheduledCall>();
    call->context = context;
    call->hasContext = context != nullptr;
    call->callback = std::move(callback);

    const auto due = continuousNow() + std::max(delay, std::chrono::nanoseconds::zero());
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(type);
    // QTimer takes an int of milliseconds: longer waits run in steps until the due time.
    // A copy of the clock, so a timer that outlives the scheduler still reads valid time.
    const QElapsedTimer clock = m_elapsed;
    auto elapsed = [clock] { return std::chrono::nanoseconds(clock.nsecsElapsed()); };
    auto arm = [timer, due, elapsed] {
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(due - elapsed());
        timer->start(std::clamp(remaining, std::chrono::milliseconds::zero(), maximumTimerStep));
    };
    QObject::connect(timer, &QTimer::timeout, timer, [timer, call, due, arm, elapsed] {
        if (elapsed() < due && !call->cancelled) {
            arm();
            return;
        }
        timer->deleteLater();
        call->fire();
    });
    if (context) {
        // The timer dies with its context, so a call whose owner is gone never fires.
        QObject::connect(context, &QObject::destroyed, timer, &QObject::deleteLater);
    }
    call->release = [guard = QPointer<QTimer>(timer)] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    };
    arm();
    return TaskHandle(call);
}

} // namespace stelvane
