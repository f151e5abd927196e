#pragma once

#include "app/foundation/ApplicationThread.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

namespace stelvane {

// Wraps `reply` so that any thread may call the result: each call is queued to the thread of
// `receiver` (the main thread) and runs there only while `context` still exists; a null
// context means no guard. Call it on the main thread; `receiver` must outlive every call of
// the wrapper, so that nothing ever posts to a destroyed object.
template <class T>
std::function<void(T)> queuedReply(QObject* receiver, QObject* context, std::function<void(T)> reply)
{
    return [receiver, guard = QPointer<QObject>(context), guarded = context != nullptr, reply = std::move(reply)](
               T value) {
        queueOnThreadOf(receiver, [guard, guarded, reply, value = std::move(value)]() mutable {
            if (reply && (!guarded || guard)) {
                reply(std::move(value));
            }
        });
    };
}

} // namespace stelvane
