#pragma once

#include "app/foundation/ThreadHandoff.h"

#include <QCoreApplication>

#include <memory>
#include <utility>

namespace stelvane {

// Queues `call` from any thread for the thread of `receiver`, where it runs on a later turn of
// that thread's event loop, or never when `receiver` goes first. What this thread did before is
// handed over with the call, so that the sanitizer sees it as done before the call runs or is
// dropped: Qt's event queue locks out of its sight.
template <class Call>
void queueOnThreadOf(QObject* receiver, Call call)
{
    // Whoever lets the call go, run or not, receives it first.
    struct Parcel {
        explicit Parcel(Call made)
            : call(std::move(made))
        {
        }
        Parcel(const Parcel&) = delete;
        Parcel& operator=(const Parcel&) = delete;
        ~Parcel() { receivedFrom(this); }
        Call call;
    };
    auto parcel = std::make_shared<Parcel>(std::move(call));
    handingOver(parcel.get());
    const UnseenBySanitizer unseen;
    QMetaObject::invokeMethod(
        receiver,
        [parcel = std::move(parcel)] {
            receivedFrom(parcel.get());
            parcel->call();
        },
        Qt::QueuedConnection);
}

// Queues `call` for the application object's thread.
template <class Call>
void queueOnApplicationThread(Call call)
{
    queueOnThreadOf(QCoreApplication::instance(), std::move(call));
}

} // namespace stelvane
