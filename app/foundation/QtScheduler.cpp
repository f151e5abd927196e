#include "app/foundation/QtScheduler.h"

#include <QDateTime>
#include <QTimer>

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
    auto call = std::make_shared<detail::ScheduledCall>();
    call->context = context;
    call->hasContext = context != nullptr;
    call->callback = std::move(callback);

    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, std::chrono::nanoseconds::zero()));
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, call] {
        timer->deleteLater();
        call->fire();
    });
    if (context) {
        // The timer dies with its context, so a call whose owner is gone never fires.
        QObject::connect(context, &QObject::destroyed, timer, &QObject::deleteLater);
    }
    timer->start(ms);
    return TaskHandle(call);
}

} // namespace stelvane
